// Adding a show to the user's favourites and taking it out, as both families' show pages do it
// (the tablet's library button, the phone's favourite icon): the show's record changes and is
// saved to the store at once, and a text-only overlay (ShadeBezelActivityView) confirms it over
// the given view, the localised "Added to fav" or "Removed from fav", for 1.5 seconds.
//
//     FavouriteShows::setFavourite(*show, true, window);
//
// Delayed work of the interface, this confirmation's end among it, runs on the main queue
// (Dispatch::Queue::main().after): the delayed form of the one road onto the main thread, in
// the common modes, so it comes due while a finger tracks a scroll as well. RunLoop's
// performAfterDelay is the platform's own delayed perform, for what must be cancelled by
// target or kept to chosen modes (scrolling's deceleration, the page host's timers).
//
// Main thread only.
#pragma once

#include "platform/uikit/View.h"

#include <memory>

class Artwork;

namespace FavouriteShows {

inline constexpr double ConfirmationDuration = 1.5;

// Adding stamps favoriteDate now and sets inFavorite and isWatchLater; removing clears both
// and keeps the date. The confirmation goes after ConfirmationDuration, animated, unless
// another overlay has replaced it by then (that one is not this one's to take away).
void setFavourite(Artwork& show, bool favourite, const std::shared_ptr<UIKit::View>& over);

} // namespace FavouriteShows
