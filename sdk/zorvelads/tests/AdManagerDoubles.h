// Doubles for the ad manager's tests: an ad whose preparation succeeds at once (or fails with
// code 107 for binding 9) and counts its renders, the factory that makes it, a delegate that
// writes every call as a line, and a unit with one frame.
#pragma once

#include "platform/foundation/Format.h"
#include "sdk/zorvelads/ZorvelAd.h"
#include "sdk/zorvelads/ZorvelAdDelegate.h"
#include "sdk/zorvelads/ZorvelAdError.h"
#include "sdk/zorvelads/ZorvelAdManager.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace AdManagerDoubles {

using Lines = std::vector<std::string>;

class TestAd : public ZorvelAd {
public:
    static constexpr int32_t FailingBinding = 9;

    bool prepareAdForDisplay(Foundation::ErrorPtr* error) override
    {
        std::shared_ptr<ZorvelAdFrame> frame = activeAdUnit() ? activeAdUnit()->curAdFrame() : nullptr;
        if (frame && frame->binding() == FailingBinding) {
            *error = ZorvelAdError::adErrorWithCode(ZorvelAdError::AdFrameNotActive,
                                                    ZorvelAdError::AdFrameNotActiveText);
            return false;
        }
        notifyReadyForDisplay();
        return true;
    }
    void renderView() override
    {
        ++renders;
        ZorvelAd::renderView();
    }
    bool canBeRefreshed() override { return refreshable; }

    int renders = 0;
    bool refreshable = true;
};

inline ZorvelAdManager::AdFactory testAdFactory()
{
    return [](const ZorvelAdManager::ViewPtr& container, const std::string& space) -> ZorvelAdManager::AdPtr {
        auto ad = std::make_shared<TestAd>();
        ad->updateViewContainer(container);
        ad->setAdSpace(space);
        return ad;
    };
}

// Every delegate call as "<what> <space> [<detail>]"; an error is its code, or "-" for none.
struct Recorder : ZorvelAdDelegate {
    Lines lines;
    std::optional<bool> forType;
    std::optional<bool> interstitial;

    static std::string code(const ErrorPtr& error)
    {
        return error ? std::to_string(error->code()) : std::string("-");
    }
    void spaceDidReceiveAd(const std::string& space) override { lines.push_back("receive " + space); }
    void spaceDidFailToReceiveAd(const std::string& space, const ErrorPtr& error) override
    {
        lines.push_back("failReceive " + space + " " + code(error));
    }
    std::optional<bool> spaceShouldDisplay(const std::string& space, int32_t type) override
    {
        lines.push_back(Foundation::format("should %@ %d", space, type));
        return forType;
    }
    std::optional<bool> spaceShouldDisplayInterstitial(const std::string& space, bool takeover) override
    {
        lines.push_back(Foundation::format("interstitial %@ %d", space, int(takeover)));
        return interstitial;
    }
    void spaceDidFailToRender(const std::string& space, const ErrorPtr& error) override
    {
        lines.push_back("failRender " + space + " " + code(error));
    }
    void spaceWillDismiss(const std::string& space, bool) override
    {
        lines.push_back("willDismiss " + space);
    }
    void spaceDidDismiss(const std::string& space, bool) override { lines.push_back("didDismiss " + space); }
    void spaceWillLeaveApplication(const std::string& space) override { lines.push_back("leave " + space); }
};

// A unit of the space with one frame of that binding, GUID and format.
inline std::shared_ptr<ZorvelAdUnit> unit(const std::string& space, const std::string& guid,
                                          int32_t binding = 2, const std::string& format = "inline")
{
    auto layout = std::make_shared<ZorvelAdSpaceLayout>();
    layout->setFormat(format);
    auto frame = std::make_shared<ZorvelAdFrame>();
    frame->setBinding(binding);
    frame->setAdLogGUID(guid);
    frame->setAdSpaceLayout(layout);
    auto made = std::make_shared<ZorvelAdUnit>();
    made->setAdSpace(space);
    made->addAdFrame(frame);
    return made;
}

} // namespace AdManagerDoubles
