// Doubles for the ad-network plug-ins: an ad view that records what a plug-in tells it (with a
// web view of a given size) and an application delegate with the network identifiers and a
// record of what it was told, both writing into one list of lines.
#pragma once

#include "platform/foundation/Format.h"
#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"
#include "sdk/zorvelads/ZorvelAd.h"
#include "sdk/zorvelads/ZorvelAdDelegate.h"
#include "sdk/zorvelads/ZorvelAdSpaceLayout.h"
#include "sdk/zorvelads/ZorvelAdUnit.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace PluginDoubles {

using Calls = std::vector<std::string>;

class RecordingAd : public ZorvelAd {
public:
    RecordingAd(std::shared_ptr<Calls> calls, const std::string& space, CoreGraphics::Size webViewSize)
        : m_calls(std::move(calls)),
          m_webView(std::make_shared<UIKit::View>(CoreGraphics::Rect{{0, 0}, webViewSize}))
    {
        setAdSpace(space);
    }

    void prepareView() override { add("prepare:" + adSpace()); }
    void processRendered() override { add("rendered:" + adSpace()); }
    void processClick() override { add("click:" + adSpace()); }
    bool processRenderFailure(const Foundation::ErrorPtr& error, bool sendReport) override
    {
        add(Foundation::format("renderFailed:%@|%d|%d", adSpace(), error ? int(error->code()) : -1,
                               int(sendReport)));
        return false;
    }
    bool processAdNetworkErrorAfterAdRendered() override
    {
        add("errorAfterRendered:" + adSpace());
        return true;
    }
    void externalAdDidClose() override { add("closed:" + adSpace()); }
    void reportCurrentViewStateToAd() override { add(Foundation::format("reportState:%d", adViewState())); }
    std::shared_ptr<UIKit::ViewController> parentViewController() const override { return viewController; }
    // The view a plug-in is given to fill (the ad's web view when it shows a frame).
    const std::shared_ptr<UIKit::View>& frameView() const { return m_webView; }

    std::shared_ptr<UIKit::ViewController> viewController;

private:
    void add(std::string line) { m_calls->push_back(std::move(line)); }
    std::shared_ptr<Calls> m_calls;
    std::shared_ptr<UIKit::View> m_webView;
};

class RecordingDelegate : public ZorvelAdDelegate {
public:
    explicit RecordingDelegate(std::shared_ptr<Calls> calls) : m_calls(std::move(calls)) {}

    void spaceDidReceiveAd(const std::string& space) override { add("didReceive:" + space); }
    void spaceDidFailToReceiveAd(const std::string& space, const ErrorPtr&) override
    {
        add("failToReceive:" + space);
    }
    void spaceDidFailToRender(const std::string& space, const ErrorPtr&) override
    {
        add("failToRender:" + space);
    }
    void spaceWillDismiss(const std::string& space, bool interstitial) override
    {
        add(Foundation::format("willDismiss:%@|%d", space, int(interstitial)));
    }
    void spaceWillLeaveApplication(const std::string& space) override { add("willLeave:" + space); }
    void spaceWillExpand(const std::string& space) override { add("willExpand:" + space); }
    void spaceWillCollapse(const std::string& space) override { add("willCollapse:" + space); }
    void spaceDidCollapse(const std::string& space) override { add("didCollapse:" + space); }
    void spaceDidReceiveClick(const std::string& space) override { add("didClick:" + space); }

    std::optional<std::string> tavrinPexoraPublisherID() override { return pexoraId; }
    std::optional<std::string> tavrinInMobiAppKey() override { return inMobiKey; }
    std::optional<std::string> tavrinMillennialAppKey() override { return millennialKey; }
    std::optional<std::string> tavrinMillennialInterstitalAppKey() override { return "mm-full"; }
    std::optional<std::string> tavrinMobclixApplicationID() override { return mobclixId; }
    std::optional<std::string> tavrinJumptapPublisherID() override { return jumptapId; }
    std::optional<std::string> tavrinJumptapMediumRectangleAdSpotID() override { return "jt-rect"; }
    std::optional<std::string> tavrinGreystripeApplicationID() override { return greystripeId; }
    std::shared_ptr<UIKit::ViewController> tavrinRootViewController() override { return rootViewController; }

    std::optional<std::string> pexoraId = "pexora-unit";
    std::optional<std::string> inMobiKey = "im-key";
    std::optional<std::string> millennialKey = "mm-key";
    std::optional<std::string> mobclixId = "mc-id";
    std::optional<std::string> jumptapId = "jt-pub";
    std::optional<std::string> greystripeId = "gs-guid";
    std::shared_ptr<UIKit::ViewController> rootViewController;

private:
    void add(std::string line) { m_calls->push_back(std::move(line)); }
    std::shared_ptr<Calls> m_calls;
};

// A unit whose one frame is bound to the network, inline or as a takeover.
inline std::shared_ptr<ZorvelAdUnit> networkUnit(const std::string& network, bool takeover,
                                                 std::string guid = "g")
{
    auto layout = std::make_shared<ZorvelAdSpaceLayout>();
    layout->setAdWidth(320);
    layout->setAdHeight(50);
    layout->setFix("both");
    layout->setFormat(takeover ? "takeover" : "inline");
    layout->setAlignment("b-c");
    auto frame = std::make_shared<ZorvelAdFrame>();
    frame->setBinding(4);
    frame->setContent(network);
    frame->setAdSpaceLayout(layout);
    frame->setAdLogGUID(std::move(guid));
    auto unit = std::make_shared<ZorvelAdUnit>();
    unit->addAdFrame(frame);
    return unit;
}

} // namespace PluginDoubles
