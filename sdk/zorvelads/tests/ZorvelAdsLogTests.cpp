// The vendor ad SDK's lines, its plug-ins' among them, pass the SDK's one repeated-line limiter.
#include "platform/foundation/RepeatedLineLimiter.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"
#include "sdk/zorvelads/plugins/detail/PluginLog.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using Foundation::RepeatedLineLimiter;

// A thousand rounds of every kind of line the SDK writes: a few of each kind are written, a few
// dozen in all, and the SDK counts the rest.
TEST(ZorvelAdsLogTest, TheSdksAndItsPlugInsLinesPassOneLimiterThatCountsWhatItDrops)
{
    Testing::LogCapture log;
    ZorvelUtil::setDebugLogEnabled(true);
    for (int round = 0; round < 1000; ++round) {
        ZorvelAdsLog::always("zorvelcall found [zorvel://zorvelcall?event=open&round=%d]", round);
        ZorvelAdsLog::debug("Action is directOpen for actionString %d", round);
        ZorvelPlugins::always("ZorvelAdNetworkPexoraPlugin: banner %d failed", round);
        ZorvelPlugins::diagnostic("ZorvelAdNetworkPexoraPlugin: asked %d", round);
        ZorvelPlugins::trace("Pexora", "getAdView " + std::to_string(round));
    }
    for (const char* kind : {"zorvelcall found", "Action is directOpen", "banner ", "asked ", "getAdView"})
        EXPECT_EQ(log.count(kind), RepeatedLineLimiter::LinesAlike) << kind;
    EXPECT_LE(log.lines().size(), RepeatedLineLimiter::LinesPerWindow);
    EXPECT_EQ(ZorvelAdsLog::dropped(), 5000 - 5 * RepeatedLineLimiter::LinesAlike);
    ZorvelUtil::setDebugLogEnabled(false);
}

} // namespace
