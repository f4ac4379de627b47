// The names of the four tabs both device families show, in tab order (the catalogue, the
// library, the news, the download queue), localised: the tablet's menu entries, the phone's
// bar labels and the tabs' screens take them from here.
#pragma once

#include <array>
#include <string>

namespace TabTitles {

inline constexpr int Count = 4;

std::array<std::string, Count> localized();

} // namespace TabTitles
