// The creative-information dialog of HVXWebView: opened by the zigzag, it shows the ad's debug
// text and offers to copy it, report the ad or open the publisher toolbar.
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Pasteboard.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/bridge/detail/HVXImpressionTicketGestureRecognizer.h"
#include "sdk/hvx/bridge/detail/HVXUIWebViewGestureDelgate.h"

namespace {

enum DialogButton { OK = 0, PublisherToolbar = 1, Copy = 2, Report = 3 };

} // namespace

void HVXWebView::createGestureRecognizer()
{
    if (!m_gesture) {
        m_gesture = std::make_shared<HVXImpressionTicketGestureRecognizer>();
        m_gestureDelegate = std::make_shared<HVXUIWebViewGestureDelgate>();
        m_gesture->setDelegate(m_gestureDelegate);
        m_gesture->addTarget(self<HVXWebView>(),
                             [](Foundation::Object& target, std::shared_ptr<Foundation::Object>) {
                                 auto& webView = static_cast<HVXWebView&>(target);
                                 if (webView.m_gesture)
                                     webView.handleGesture(*webView.m_gesture);
                             });
    }
    addGestureRecognizer(m_gesture);
}

void HVXWebView::handleGesture(UIKit::GestureRecognizer&)
{
    if (!m_showDebug)
        return;
    std::vector<std::string> others = {"Publisher Toolbar"};
    if (m_adDebugDialog) {
        others.emplace_back("Copy");
        others.emplace_back("Report");
    }
    m_alertView = std::make_shared<UIKit::AlertView>(
        "Debug Creative Info", m_adDebugDialog.value_or("Creative information is not available"),
        self<HVXWebView>(), "OK", std::move(others));
    m_alertView->show();
}

void HVXWebView::alertViewClickedButtonAtIndex(UIKit::AlertView&, int buttonIndex)
{
    if (buttonIndex == PublisherToolbar) {
        openPublisherToolbar();
        return;
    }
    if (!m_adDebugDialog || m_adDebugDialog->empty())
        return;
    if (buttonIndex == Copy)
        UIKit::Pasteboard::generalPasteboard()->setString(*m_adDebugDialog);
    else if (buttonIndex == Report)
        reportBadAd(m_adDebugDialog);
}
