// The ten fetch URLs of the session reply, one per kind of ad unit with and without a
// placement; the links for use with a placement hold the marker "PLACEMENT_ID" where its
// identifier goes. Each is nothing when the reply lacked its rel.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

class TambletLinks : public Foundation::Named<TambletLinks, "TambletLinks"> {
public:
    static constexpr const char* PlacementMarker = "PLACEMENT_ID";

    // The href of the first element of `links` whose "rel" is `rel`; nothing without one.
    static std::optional<std::string> urlFromArray(const Foundation::Array& links, std::string_view rel);
    // Filled by rel from the reply's "links" array.
    static std::shared_ptr<TambletLinks> fromArray(const Foundation::Array& links);

    // An ad unit's number (1 to 6) with its link, its link for use with a placement, and the
    // path word of its fallback URL.
    struct Unit {
        std::optional<std::string> TambletLinks::*link;
        std::optional<std::string> TambletLinks::*linkWithPlacement;
        const char* pathWord;
    };
    static const Unit* unit(int number);

    std::optional<std::string> banner;
    std::optional<std::string> bannerWithPlacement;
    std::optional<std::string> fullscreen;
    std::optional<std::string> fullscreenWithPlacement;
    std::optional<std::string> link;
    std::optional<std::string> linkWithPlacement;
    std::optional<std::string> popup;
    std::optional<std::string> popupWithPlacement;
    std::optional<std::string> localNotification;
    std::optional<std::string> localNotificationWithPlacement;
};
