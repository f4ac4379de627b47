// An ad view of one HTML frame, shown as the ad manager shows one: prepared, ready, in its
// container, rendered, and the main loop run until idle. The frame's page brings its own
// "mraid.js" (from the address given), so the MRAID object stays on.
//
//     auto ad = ShownAds::show(container, ShownAds::htmlFrame("g", rules, server.url("/mraid.js"),
//                                                             "<p>ad</p>"));
#pragma once

#include "platform/foundation/MainLoopDriving.h"
#include "platform/foundation/RunLoop.h"
#include "sdk/zorvelads/ZorvelAd.h"
#include "sdk/zorvelads/ZorvelAdSpaceLayout.h"
#include "sdk/zorvelads/ZorvelAdUnit.h"

#include "sdk/zorvelads/tests/AdEventDoubles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace ShownAds {

// A frame of markup (binding 2) whose page holds the creative: with `format` "inline" a 320 × 50
// ad at the bottom centre, with "takeover" a full-screen ad of 320 × 480.
inline std::shared_ptr<ZorvelAdFrame> htmlFrame(const std::string& guid, AdEventDoubles::Rules rules,
                                                const std::string& mraidScript, const std::string& creative,
                                                const std::string& format = "inline")
{
    auto frame = AdEventDoubles::frame(2, guid, std::move(rules));
    auto layout = std::make_shared<ZorvelAdSpaceLayout>();
    layout->setFormat(format);
    layout->setFix("both");
    layout->setAlignment("b-c");
    layout->setAdWidth(320);
    layout->setAdHeight(format == "takeover" ? 480 : 50);
    frame->setAdSpaceLayout(layout);
    frame->setDisplay("<html><head><script src=\"" + mraidScript + "\"></script></head><body>" + creative +
                      "</body></html>");
    return frame;
}

// The ad of space "S" showing the frame in the container.
inline std::shared_ptr<ZorvelAd> show(const std::shared_ptr<UIKit::View>& container,
                                      const std::shared_ptr<ZorvelAdFrame>& frame)
{
    auto unit = std::make_shared<ZorvelAdUnit>();
    unit->addAdFrame(frame);
    auto ad = ZorvelAd::initWithViewContainer(container, "S");
    ad->addAdUnit(unit);
    EXPECT_TRUE(ad->prepareAdForDisplay(nullptr));
    EXPECT_TRUE(Foundation::RunLoop::main().runUntil([&] { return ad->readyForDisplay(); },
                                                     std::chrono::seconds(30)));
    container->addSubview(ad);
    ad->renderView();
    Foundation::runMainLoopUntilIdle();
    return ad;
}

} // namespace ShownAds
