// Shared by the toolkit's tests that run against the in-process demo server: a small demo
// catalogue started on loopback, with the application pointed at it as at its catalogue server
// and its outside video site, and the CA of the site's TLS listener trusted.
#pragma once

#include "app/Helper.h"
#include "app/SettingsManager.h"
#include "demo/DemoServer.h"
#include "platform/network/TrustSettings.h"
#include "testing/TestEnvironment.h"
#include "testing/demo/DemoPeer.h"

#include <gtest/gtest.h>

#include <string>

namespace DemoTesting {

// Starts the demo (4 shows, seed 3) and points the application at it. Tests undo the trusted
// CA in their tear-down (TrustSettings::setExtraTrustedCAFiles({})).
inline void startDemoSite(Demo::DemoServer& demo)
{
    auto started = Testing::startDemoPeer(demo, {.shows = 4, .seed = 3});
    ASSERT_TRUE(started);
    SettingsManager::storeSettings(Foundation::Dictionary{{"srv", started->baseURL}});
    ASSERT_TRUE(Helper::setVideoSiteHost(demo.videoSiteHost()));
}

} // namespace DemoTesting
