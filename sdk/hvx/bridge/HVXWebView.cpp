#include "sdk/hvx/bridge/HVXWebView.h"

#include "platform/foundation/Format.h"
#include "platform/uikit/Color.h"
#include "sdk/hvx/HVXRequest.h"
#include "sdk/hvx/bridge/HVXAdURLStash.h"
#include "sdk/hvx/bridge/HVXNotificationCenter.h"
#include "sdk/hvx/bridge/HVXWebViewDelegate.h"
#include "sdk/hvx/bridge/detail/HVXBadAdUtil.h"
#include "sdk/hvx/support/HVXDevice.h"

HVXWebView::HVXWebView(const CoreGraphics::Rect& frame) : Named(frame) {}

HVXWebView::~HVXWebView()
{
    HVXAdURLStash::remove(m_url);
}

void HVXWebView::didCreate()
{
    Named::didCreate();
    reset();
}

void HVXWebView::reset()
{
    setClipsToBounds(true);
    setScalesPageToFit(true);
    setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth | UIKit::ViewAutoresizingFlexibleHeight);
    setOpaque(false);
    setBackgroundColor(UIKit::Color::clearColor());
    setDataDetectorTypes(UIKit::DataDetectorTypeNone);
    setAllowsInlineMediaPlayback(true);
    setMediaPlaybackRequiresUserAction(false);
    setMediaPlaybackAllowsAirPlay(true);
    if (scrollView())
        scrollView()->setScrollsToTop(false);
    createGestureRecognizer();
}

void HVXWebView::loadHTMLString(std::string string, std::optional<Foundation::URL> baseURL)
{
    m_didReceiveLoadEvent = false;
    setURL(baseURL);
    UIKit::WebView::loadHTMLString(std::move(string), std::move(baseURL));
}

void HVXWebView::setURL(const std::optional<Foundation::URL>& url)
{
    HVXAdURLStash::remove(m_url);
    m_url = url;
    if (m_url)
        HVXAdURLStash::add(m_url, self<HVXWebView>());
}

void HVXWebView::setHtmlWindowWithOrientation(int orientation, bool fireEvent)
{
    static const int Angles[] = {0, 180, 90, -90};
    if (orientation < 1 || orientation > 4 || orientation == m_orientation)
        return;
    m_orientation = orientation;
    std::string script = Foundation::format("window.__defineGetter__('orientation',function(){return %ld;});",
                                            long(Angles[orientation - 1]));
    if (fireEvent)
        script +=
            "(function(){var event = document.createEvent('Events');event.initEvent('orientationchange', "
            "true, false);window.dispatchEvent(event);})();";
    stringByEvaluatingJavaScriptFromString(script);
}

void HVXWebView::notifyOfSdkEvent(const std::string& event)
{
    if (!m_didReceiveLoadEvent)
        return;
    Foundation::Dictionary info;
    info.set("version", Foundation::Value(HVXRequest::sdkVersion()));
    info.set("device", Foundation::Value(HVXDevice::sharedInstance()->deviceSubmodel()));
    HVXNotificationCenter::postJSNotification(event, info, *this);
}

void HVXWebView::saveState()
{
    m_savedState = SavedState{frame(), superview(), delegate()};
}

void HVXWebView::restoreState()
{
    if (!m_savedState)
        return;
    SavedState saved = std::move(*m_savedState);
    m_savedState.reset();
    auto keep = self<HVXWebView>();
    removeFromSuperview();
    setFrame(saved.frame);
    if (saved.superview)
        saved.superview->addSubview(keep);
    setDelegate(saved.delegate);
}

void HVXWebView::openPublisherToolbar()
{
    if (auto hvxDelegate = std::dynamic_pointer_cast<HVXWebViewDelegate>(delegate()))
        hvxDelegate->openPublisherToolbar(*this);
}

void HVXWebView::reportBadAd(const std::optional<std::string>& text)
{
    HVXBadAdUtil::sharedInstance()->reportBadAd(text);
}
