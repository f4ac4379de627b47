#include "sdk/tamblet/TambletLinks.h"

#include <array>
#include <utility>

namespace {

using Field = std::optional<std::string> TambletLinks::*;

constexpr std::array<std::pair<const char*, Field>, 10> Rels = {{
    {"fetch_banner", &TambletLinks::banner},
    {"fetch_banner_with_placement", &TambletLinks::bannerWithPlacement},
    {"fetch_fullscreen", &TambletLinks::fullscreen},
    {"fetch_fullscreen_with_placement", &TambletLinks::fullscreenWithPlacement},
    {"fetch_link", &TambletLinks::link},
    {"fetch_link_with_placement", &TambletLinks::linkWithPlacement},
    {"fetch_pop_up", &TambletLinks::popup},
    {"fetch_pop_up_with_placement", &TambletLinks::popupWithPlacement},
    {"fetch_local_notification", &TambletLinks::localNotification},
    {"fetch_local_notification_with_placement", &TambletLinks::localNotificationWithPlacement},
}};

// Link and button share the link's URLs; 6 has URLs but no unit of the SDK.
const std::array<TambletLinks::Unit, 6> Units = {{
    {&TambletLinks::link, &TambletLinks::linkWithPlacement, "anchors"},
    {&TambletLinks::banner, &TambletLinks::bannerWithPlacement, "banners"},
    {&TambletLinks::link, &TambletLinks::linkWithPlacement, "anchors"},
    {&TambletLinks::fullscreen, &TambletLinks::fullscreenWithPlacement, "fullscreens"},
    {&TambletLinks::popup, &TambletLinks::popupWithPlacement, "pop_ups"},
    {&TambletLinks::localNotification, &TambletLinks::localNotificationWithPlacement, "local_notifications"},
}};

} // namespace

std::optional<std::string> TambletLinks::urlFromArray(const Foundation::Array& links, std::string_view rel)
{
    for (const Foundation::Value& element : links) {
        const std::string* name = element["rel"].asString();
        if (name && *name == rel)
            return element["href"].optionalString();
    }
    return std::nullopt;
}

std::shared_ptr<TambletLinks> TambletLinks::fromArray(const Foundation::Array& links)
{
    auto result = std::make_shared<TambletLinks>();
    for (const auto& [rel, field] : Rels)
        (*result).*field = urlFromArray(links, rel);
    return result;
}

const TambletLinks::Unit* TambletLinks::unit(int number)
{
    if (number < 1 || number > static_cast<int>(Units.size()))
        return nullptr;
    return &Units[static_cast<size_t>(number - 1)];
}
