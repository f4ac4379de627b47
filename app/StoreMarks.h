// The user's own marks in a store that was moved aside: favourites and watch-later with their
// dates, the positions of shows and episodes, the last season viewed, the downloaded voice-overs
// with their dates (and so their files), and the download queue. The catalogue is the server's
// and comes back with the next update; the marks are the user's alone, so they are read from
// the old file, kept beside the new store until the catalogue is back, and then put on the same
// shows, episodes and voice-overs, found by their server ids (a downloaded voice-over's file is
// named by its ids, so it is linked again with it). What cannot be read of the old file is said,
// never guessed.
//
//     StoreMarks read = StoreMarks::readFrom(anew->movedTo);   // at launch, after the move
//     read.keep();                                             // beside the new store
//     ...once the catalogue import has stored the shows...
//     StoreMarks::putBackKept();
#pragma once

#include "platform/foundation/Value.h"
#include "platform/foundation/Dictionary.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class StoreMarks {
public:
    // What the file at `path` (a store, maybe damaged) still holds of the marks. The file is
    // only read.
    static StoreMarks readFrom(const std::string& path);
    // The marks kept beside the store and not yet put back; nothing when there are none.
    static std::optional<StoreMarks> kept();
    // The file the kept marks lie in, beside the store.
    static std::string keptPath();

    // Adds these to the kept marks (later marks of the same row win); false when they could not
    // be written.
    bool keep() const;
    // Puts the kept marks on the rows of the store in use (waiting for the save) and forgets
    // them; the number put back. Marks of shows the catalogue does not hold are dropped, said
    // in the log.
    static size_t putBackKept();

    bool empty() const;
    // "3 favourites, 1 saved position, 1 downloaded voice-over with its file"; "no marks".
    std::string summary() const;
    // What could not be read, a clause each ("the download queue: no such table: Download").
    const std::vector<std::string>& unread() const { return m_unread; }

private:
    // One array of rows per kind: "artworks", "episodes", "languages", "downloads"; each row a
    // dictionary of the entity's keys and marks.
    Foundation::Dictionary m_marks;
    std::vector<std::string> m_unread;
};
