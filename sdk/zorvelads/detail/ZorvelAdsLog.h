// The vendor ad SDK's own lines (its ad views, bridge, actions, cache, logs and plug-ins): each
// goes through the SDK's one repeated-line limiter, so that a page or a server that makes the SDK
// repeat itself in a storm writes a few lines alike and a few dozen in all per window, and one
// line counting the rest. Diagnostic lines are written only while the analytics agent's debug
// switch is on, and formatted only then.
//
//     ZorvelAdsLog::debug("Action is %@ for actionString %@", name, text);
//     ZorvelAdsLog::always("Video Did finish. notifying brennix delegate");
#pragma once

#include "platform/foundation/Format.h"
#include "sdk/zorvel/ZorvelUtil.h"

#include <cstddef>
#include <string_view>

namespace ZorvelAdsLog {

void line(std::string_view text);
// Lines the limiter dropped since the process started.
size_t dropped();

template <class... Args> void always(std::string_view fmt, const Args&... args)
{
    line(Foundation::format(fmt, args...));
}

template <class... Args> void debug(std::string_view fmt, const Args&... args)
{
    if (ZorvelUtil::isDebugLogEnabled())
        line(Foundation::format(fmt, args...));
}

} // namespace ZorvelAdsLog
