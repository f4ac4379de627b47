// The four scripts the ad view puts in front of every creative, in the order the page gets them:
// the ORMMA view bridge, the ORMMA interface, the MRAID bridge and the MRAID interface. Each text
// carries its own script elements. They are empty until the rich-media commands exist: the page,
// its ready sequence and its answers work without them (the ready calls then do nothing).
#pragma once

#include <array>
#include <string_view>

namespace CdScripts {

inline constexpr std::string_view OrmmaViewBridge = "";
inline constexpr std::string_view OrmmaInterface = "";
inline constexpr std::string_view MraidBridge = "";
inline constexpr std::string_view MraidInterface = "";

inline constexpr std::array<std::string_view, 4> InPageOrder = {OrmmaViewBridge, OrmmaInterface, MraidBridge,
                                                                MraidInterface};

} // namespace CdScripts
