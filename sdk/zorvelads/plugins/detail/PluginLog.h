// The plug-ins' lines: diagnostic lines only while the SDK's debug switch is on, lines written
// whatever the switch, and the trace line (sixty dashes, a blank, the network word and the
// operation).
#pragma once

#include "platform/foundation/Log.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"

#include <string>
#include <string_view>

namespace ZorvelPlugins {

template <class... Args> void diagnostic(std::string_view fmt, const Args&... args)
{
    ZorvelAdsLog::debug(fmt, args...);
}

template <class... Args> void always(std::string_view fmt, const Args&... args)
{
    ZorvelAdsLog::always(fmt, args...);
}

inline void trace(std::string_view network, std::string_view operation)
{
    if (ZorvelUtil::isDebugLogEnabled())
        ZorvelAdsLog::always("%@ %@ %@", std::string(60, '-'), std::string(network), std::string(operation));
}

} // namespace ZorvelPlugins
