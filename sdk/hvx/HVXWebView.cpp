#include "sdk/hvx/HVXWebView.h"

#include "platform/foundation/Format.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Event.h"
#include "sdk/hvx/HVXAdURLStash.h"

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

std::shared_ptr<UIKit::View> HVXWebView::hitTest(CoreGraphics::Point point, const UIKit::Event* event)
{
    if (event && event->type() == UIKit::EventType::Touches)
        m_touched = true;
    return UIKit::WebView::hitTest(point, event);
}
