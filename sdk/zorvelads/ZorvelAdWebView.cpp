// The ad view's web side for frames of binding 1 and 2: what each load puts into the page, the
// template render, the full-load and MRAID checks that make the frame ready, the state reports,
// the navigation policy and the bridge through which the page fires ad events.
#include "sdk/zorvelads/ZorvelAd.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/ScriptLiteral.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webview/WebView.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAdAction.h"
#include "sdk/zorvelads/ZorvelAdDelegate.h"
#include "sdk/zorvelads/ZorvelAdError.h"
#include "sdk/zorvelads/ZorvelAdManager.h"
#include "sdk/zorvelads/ZorvelAdOperations.h"
#include "sdk/zorvelads/ZorvelAdScripts.h"
#include "sdk/zorvelads/ZorvelAdTemplates.h"
#include "sdk/zorvelads/ZorvelAdViewState.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "sdk/zorvelads/ZorvelBridgeCall.h"
#include "sdk/zorvelads/ZorvelEventController.h"
#include "sdk/zorvelads/detail/StoreLinks.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"

namespace {

constexpr double HoganRetrySeconds = 1.0;
constexpr double FullLoadTimeoutSeconds = 2.0;

constexpr std::string_view CallComplete = "zorveladapter.callComplete()";
constexpr std::string_view RenderTemplate =
    "var compiled = Hogan.compile(document.body.innerHTML);var renderedHogan = compiled.render(content);"
    "document.body.innerHTML = renderedHogan;document.body.innerHTML;";
constexpr std::string_view BodyText = "document.body.innerHTML;";
constexpr std::string_view RetryTemplate = "document.body.innerHTML = renderedHogan;document.body.innerHTML;";
// Every viewport meta element (or a new one in the head) gets the fixed viewport; the body loses
// its padding and margin.
constexpr std::string_view Viewport =
    "(function(){var content='width = device-width; user-scalable = no; initial-scale = 1.0';"
    "var metas=document.getElementsByTagName('meta');var found=false;"
    "for(var i=0;i<metas.length;i++){if(metas[i].getAttribute('name')==='viewport'){"
    "metas[i].setAttribute('content', content);found=true;}}"
    "var head=document.getElementsByTagName('head')[0];"
    "if(!found && head){var meta=document.createElement('meta');meta.setAttribute('name', 'viewport');"
    "meta.setAttribute('content', content);head.appendChild(meta);}})();"
    "document.body.style.padding='0px'; document.body.style.margin='0px';";
constexpr std::string_view NoTouchCallout = "document.body.style.webkitTouchCallout='none';";

bool hasContent(const std::shared_ptr<ZorvelAdFrame>& frame)
{
    return frame && frame->content() && !frame->content()->empty();
}

// The template data as a value of the page: the server's JSON object, parsed there, never run.
std::string contentStatement(const std::string& json)
{
    return "content = JSON.parse(" + WebKit::scriptLiteral(json) + ");";
}

std::string statusOf(const Foundation::Dictionary& params)
{
    const Foundation::Value* status = params.find("status");
    return status ? status->stringValue() : std::string();
}

// Gives the page's template engine the template for its body text from the process's kept
// templates (compiled there on the body's first sight), so the render's compile finds it in
// the engine's own cache instead of compiling the text again in the page.
void fillTemplateCache(UIKit::WebView& webView)
{
    const std::string text = webView.stringByEvaluatingJavaScriptFromString(BodyText);
    if (text.empty())
        return;
    if (std::optional<std::string> code = ZorvelAdTemplates::shared().codeFor(text))
        webView.stringByEvaluatingJavaScriptFromString(ZorvelAdScripts::templateCacheFill(text, *code));
}

} // namespace

const std::shared_ptr<ZorvelAdViewState>& ZorvelAd::adViewState()
{
    if (!m_adViewState)
        m_adViewState = ZorvelAdViewState::initWithAd(self<ZorvelAd>());
    return m_adViewState;
}

void ZorvelAd::processExpandAction(const Foundation::Dictionary& params)
{
    adViewState()->processExpandAction(params);
}

void ZorvelAd::processCollapseAction()
{
    setMraidLoadTimeoutTimer(nullptr);
    adViewState()->processCollapseAction();
}

void ZorvelAd::setMraidLoadTimeoutTimer(std::shared_ptr<Foundation::Timer> timer)
{
    if (m_mraidLoadTimeoutTimer && m_mraidLoadTimeoutTimer != timer && m_mraidLoadTimeoutTimer->isValid())
        m_mraidLoadTimeoutTimer->invalidate();
    m_mraidLoadTimeoutTimer = std::move(timer);
}

std::string ZorvelAd::adComponentsContent() const
{
    std::string text;
    for (const auto& unit : m_adUnits) {
        std::shared_ptr<ZorvelAdFrame> frame = unit->curAdFrame();
        if (!hasContent(frame))
            continue;
        text += (text.empty() ? "{\"adComponents\":[" : ",") + *frame->content();
    }
    return text.empty() ? text : text + "]}";
}

void ZorvelAd::webViewDidStartLoad(UIKit::WebView& webView)
{
    ZorvelAdsLog::debug("webViewDidStartLoad:");
    ++m_webViewLoading;
    // A frame of the page starting to load once the page is rendered: the page keeps what it
    // was given (its bridge with the calls it queued, its MRAID state, its data).
    if (m_pageHandled)
        return;
    const bool withTemplate = hasContent(m_adFrame);
    if (withTemplate)
        webView.stringByEvaluatingJavaScriptFromString(ZorvelAdScripts::hogan());
    webView.stringByEvaluatingJavaScriptFromString(ZorvelAdScripts::zorvelBridge());
    webView.stringByEvaluatingJavaScriptFromString(ZorvelAdScripts::mraid());
    const bool takeover = activeFrameTakeover();
    webView.stringByEvaluatingJavaScriptFromString(
        ZorvelAdScripts::installStatement(withTemplate, takeover, ZorvelUtil::screenBounds().size));
    std::shared_ptr<ZorvelAdUnit> unit = activeAdUnit();
    if (unit && unit->combinable() == 1 && unit->curAdFrameIndex() == 0)
        webView.stringByEvaluatingJavaScriptFromString(contentStatement(adComponentsContent()));
    else if (withTemplate)
        webView.stringByEvaluatingJavaScriptFromString(contentStatement(*m_adFrame->content()));
    else
        webView.stringByEvaluatingJavaScriptFromString("content = '';");
    webView.stringByEvaluatingJavaScriptFromString(ZorvelAdScripts::onloadHook());
}

void ZorvelAd::webViewDidFinishLoad(UIKit::WebView& webView)
{
    ZorvelAdsLog::debug("webViewDidFinishLoad:");
    if (--m_webViewLoading == 0)
        isWebViewNewAdRequest(true);
    // The page is rendered and prepared once, when it has loaded: a frame of it that finishes
    // while it still loads, or after that, would otherwise render the body again, which makes
    // every frame in it anew, and load them again, and so on.
    const WebKit::Page* page = webView.mainFrame().page();
    if (m_pageHandled || &webView != m_webView.get() || (page && page->isLoading()))
        return;
    m_pageHandled = true;
    const bool withTemplate = hasContent(m_adFrame);
    if (withTemplate)
        fillTemplateCache(webView);
    if (withTemplate && renderBody(webView, RenderTemplate).empty()) {
        if (m_hoganRetryTimer)
            m_hoganRetryTimer->invalidate();
        m_hoganRetryTimer = Foundation::Timer::scheduled(
            HoganRetrySeconds, false,
            [weak = weakSelf<ZorvelAd>(), web = webView.weakSelf<UIKit::WebView>()](Foundation::Timer&) {
                auto self = weak.lock();
                auto page = web.lock();
                if (self && page)
                    self->retryUpdateBodyWithCompiledHoganInWebView(*page);
            });
        return;
    }
    postHoganCompleteWebViewDidFinishLoad(webView);
}

void ZorvelAd::retryUpdateBodyWithCompiledHoganInWebView(UIKit::WebView& webView)
{
    renderBody(webView, RetryTemplate);
    postHoganCompleteWebViewDidFinishLoad(webView);
}

std::string ZorvelAd::renderBody(UIKit::WebView& webView, std::string_view script)
{
    m_renderingBody = true;
    std::string body = webView.stringByEvaluatingJavaScriptFromString(script);
    // The frames of the new body asked for their loads as it was set: those are offered on the
    // next turns, before this.
    Dispatch::Queue::main().async([weak = weakSelf<ZorvelAd>()] {
        if (auto self = weak.lock())
            self->m_renderingBody = false;
    });
    return body;
}

void ZorvelAd::postHoganCompleteWebViewDidFinishLoad(UIKit::WebView& webView)
{
    webView.stringByEvaluatingJavaScriptFromString(Viewport);
    webView.stringByEvaluatingJavaScriptFromString(NoTouchCallout);
    setMraidLoadTimeoutTimer(Foundation::Timer::scheduled(FullLoadTimeoutSeconds, false,
                                                          [weak = weakSelf<ZorvelAd>()](Foundation::Timer&) {
                                                              if (auto self = weak.lock())
                                                                  self->windowOnLoadCalledAction();
                                                          }));
    Dispatch::Queue::main().async([weak = weakSelf<ZorvelAd>()] {
        if (auto self = weak.lock())
            self->prepareView();
    });
}

void ZorvelAd::webViewDidFailLoadWithError(UIKit::WebView& webView, const Foundation::ErrorPtr& error)
{
    (void)webView;
    ZorvelAdsLog::debug("webViewDidFailLoadWithError:");
    --m_webViewLoading;
    // One failure a load: a page that fails again and again (its own navigations going where
    // nothing loads) is not told each time. Its frames' failures are theirs, never told here.
    if (std::exchange(m_loadFailureReported, true))
        return;
    const std::string reason = error ? error->localizedDescription() : std::string("(null)");
    failRender(ZorvelAdError::adErrorWithCode(
        ZorvelAdError::FailedToLoadView, Foundation::format(ZorvelAdError::FailedToLoadViewText, reason)));
}

void ZorvelAd::webViewDidStopPage(UIKit::WebView& webView, const std::string& reason)
{
    (void)webView;
    (void)reason;
    if (m_adFrame)
        ZorvelAdOperations::current()->forgetEventsNotToBeSent(m_adFrame->adLogGUID());
}

void ZorvelAd::failRender(const Foundation::ErrorPtr& error)
{
    if (!processRenderFailure(error, true))
        removeTakeoverWindows();
}

void ZorvelAd::windowOnLoadCalledAction()
{
    setMraidLoadTimeoutTimer(nullptr);
    m_windowOnLoadCalled = true;
    processWebViewFullLoadComplete();
}

void ZorvelAd::prepareWebView()
{
    if (activeFrameTakeover() && m_webView) {
        CoreGraphics::Rect frame = m_webView->frame();
        frame.size.height = 1;
        m_webView->setFrame(frame);
        frame.size = m_webView->sizeThatFits(CoreGraphics::Size{});
        m_webView->setFrame(frame);
    }
    cleanPreviousView();
    m_webViewPrepared = true;
    processWebViewFullLoadComplete();
}

void ZorvelAd::processWebViewFullLoadComplete()
{
    if (m_readyForDisplay)
        return;
    if (m_windowOnLoadCalled && !m_mraidStatusChecked) {
        setMraidStatus();
        reportCurrentViewStateToAd();
        m_mraidStatusChecked = true;
    }
    if (m_webViewPrepared && m_mraidStatusChecked)
        notifyReadyForDisplay();
}

void ZorvelAd::setMraidStatus()
{
    if (!m_webView)
        return;
    if (!m_webView->stringByEvaluatingJavaScriptFromString(ZorvelAdScripts::mraidCheck()).empty())
        m_mraidAdLoaded = true;
    else
        m_webView->stringByEvaluatingJavaScriptFromString(ZorvelAdScripts::mraidDisable());
}

void ZorvelAd::reportCurrentViewStateToAd()
{
    const char* name = nullptr;
    switch (adViewState()->currentViewState()) {
    case ZorvelAdViewState::Hidden:
        name = "hidden";
        break;
    case ZorvelAdViewState::Default:
        name = "default";
        break;
    case ZorvelAdViewState::Expanded:
        name = "expanded";
        break;
    default:
        return;
    }
    ZorvelAdsLog::debug("Reporting state %@ to ad", name);
    if (m_webView)
        m_webView->stringByEvaluatingJavaScriptFromString(ZorvelAdScripts::stateReport(name));
}

bool ZorvelAd::isWebViewNewAdRequest(bool record)
{
    std::shared_ptr<ZorvelAdFrame> frame = m_activeAdUnit ? m_activeAdUnit->curAdFrame() : nullptr;
    std::optional<std::string> guid = frame ? frame->adLogGUID() : std::nullopt;
    if (m_webviewGuid && m_webviewGuid == guid)
        return false;
    if (record)
        m_webviewGuid = guid;
    return true;
}

bool ZorvelAd::webViewShouldStartLoadWithRequest(UIKit::WebView& webView,
                                                 const Foundation::URLRequestPtr& request,
                                                 UIKit::WebViewNavigationType navigationType)
{
    Foundation::checkMainThread();
    const std::optional<Foundation::URL> url = request ? request->url() : std::nullopt;
    const std::string text = url ? url->absoluteString() : std::string();
    ZorvelAdsLog::always("webView:shouldStartLoadWithRequest:[%@]navigationType:%d", text,
                         int(navigationType));

    // Only "zorvel://zorvelcall" is a call, and only from the web view's own main page; a call
    // from anywhere else is neither loaded nor answered.
    ZorvelBridgeCall::Received received = ZorvelBridgeCall::receive(webView, request);
    if (received.verdict == ZorvelBridgeCall::Verdict::Dropped)
        return false;
    if (received.verdict == ZorvelBridgeCall::Verdict::Call) {
        ZorvelAdsLog::always("zorvelcall found [%@]", text);
        return processBridgeCall(webView, *received.call);
    }

    // A store or application link leaves the application, for the user who touched the ad only:
    // the opening takes that touch itself (one touch, one opening), so nothing is left to take
    // here, and asking again would log a refusal of what was just opened.
    if (ZorvelStoreLinks::isAppStoreUrl(text) && webView.hasTransientActivation() && openAppStoreUrl(text))
        return false;
    // A page rendered from its template gets a new body, and with it every frame in it anew: the
    // frames it asks for before the render would be fetched twice, so only those of the rendered
    // body load (they are the page's own, as the frames of its markup are while it loads).
    if (&webView == m_webView.get() && hasContent(m_adFrame) && !webView.isMainFrameNavigation(request)) {
        if (!m_pageHandled)
            return false;
        if (m_renderingBody)
            return true;
    }
    if (std::optional<std::string> last = lastBindingOneURL(); last && (text == *last || text == *last + "/"))
        return true;
    if (navigationType != WebKit::NavigationType::LinkClicked) {
        if (navigationType == WebKit::NavigationType::Other && text.find("http") == std::string::npos)
            return true;
        if (isWebViewNewAdRequest(true) || m_webViewLoading > 0)
            return true;
    }
    if (webView.consumeTransientActivation("opening " + text + " in the click-through browser"))
        openUrlInExternalWebView(request);
    return false;
}

bool ZorvelAd::processBridgeCall(UIKit::WebView& webView, const ZorvelBridgeCall& call)
{
    auto keep = self<ZorvelAd>();
    // The page's adapter sends its next call once this one is answered, whatever became of it.
    struct Answer {
        UIKit::WebView& page;
        ~Answer() { page.stringByEvaluatingJavaScriptFromString(CallComplete); }
    } answer{webView};
    // What the call asks for a person takes the call's one touch (mayActForPage); the scope ends
    // before the answer, which may send the page's next call, a call of its own.
    struct Scope {
        std::optional<PageCall>& call;
        std::optional<PageCall> outer;
        Scope(std::optional<PageCall>& current, UIKit::WebView& page)
            : call(current), outer(std::exchange(current, PageCall{&page}))
        {
        }
        ~Scope() { call = std::move(outer); }
    } scope{m_pageCall, webView};

    // Without a query there is nothing to fire; the address itself cannot load.
    if (!call.query)
        return false;
    ZorvelAdsLog::debug("paramKeyValues [%@]", Foundation::Value(call.params));
    const std::optional<std::string> event = call.event();
    if (!event)
        return false;
    ZorvelAdsLog::debug("event is [%@], params is [%@]", *event, *call.query);
    if (const Foundation::Value* guid = call.params.find("guid")) {
        const std::string wanted = guid->stringValue();
        std::shared_ptr<ZorvelAdUnit> found;
        for (const auto& unit : m_adUnits)
            for (const auto& frame : unit->adFrames())
                if (!found && frame && frame->adLogGUID() == wanted)
                    found = unit;
        if (!found) {
            failRender(ZorvelAdError::adErrorWithCode(ZorvelAdError::AdUnitNotFound,
                                                      ZorvelAdError::AdUnitNotFoundText));
            return false;
        }
        setActiveAdUnit(found);
        m_adFrame = nullptr;
        m_adFrame = found->curAdFrame();
    }

    bool handled = false;
    bool click = false;
    bool endedAtOnce = false;
    bool redirecting = false;
    Foundation::Dictionary params;
    ZorvelEventController::fireEvent(call.eventWithQuery(), keep, m_adFrame, params, [&](int32_t result) {
        switch (result) {
        case ZorvelAdAction::NotifyUser:
        case ZorvelAdAction::CloseAd:
        case ZorvelAdAction::VerifyUrl:
            handled = true;
            break;
        case ZorvelAdAction::NextFrame:
            handled = click = true;
            break;
        case ZorvelAdAction::DoExpand:
            // A refused expansion leaves the ad in its place: the page, which takes itself to be
            // expanded once its call is sent, hears the state it is in after that.
            if (statusOf(params) == "fail")
                Dispatch::Queue::main().async([weak = weakSelf<ZorvelAd>()] {
                    if (auto self = weak.lock())
                        self->reportCurrentViewStateToAd();
                });
            handled = click = true;
            break;
        case ZorvelAdAction::DoCollapse:
            m_mraidStatusChecked = false;
            m_readyForDisplay = false;
            handled = true;
            break;
        case ZorvelAdAction::ProcessRedirect:
        case ZorvelAdAction::DirectOpen:
            if (statusOf(params) == "fail") {
                showLoadFailureAlert();
                endedAtOnce = true;
                return false;
            }
            handled = click = true;
            if (result == ZorvelAdAction::ProcessRedirect && statusOf(params) == "ok" &&
                params.find("connection")) {
                redirecting = true;
                showLoadingView(m_webView);
            }
            break;
        case ZorvelAdAction::LoadAdComponents:
            if (statusOf(params) != "ok") {
                failRender(ZorvelAdError::adErrorWithCode(ZorvelAdError::UnableToLoadAdUnits,
                                                          ZorvelAdError::UnableToLoadAdUnitsText));
                endedAtOnce = true;
                return false;
            }
            if (m_activeAdUnit && m_activeAdUnit->combinable() == 1)
                webView.stringByEvaluatingJavaScriptFromString(contentStatement(adComponentsContent()));
            m_isLoadingAdComponents = false;
            prepareView();
            break;
        default:
            break;
        }
        return true;
    });
    if (endedAtOnce)
        return false;
    // A click is counted for the user who touched the ad, once per touch.
    const bool touched = click && mayActForPage("a click on the ad");
    if (touched)
        reportClick();
    // The redirect this call started lands with its touch, if it had one (linkProcessed).
    if (redirecting)
        m_redirectCarriesTouch = touched;
    if (*event == "adWillClose" && !handled)
        removeAd();
    return false;
}

bool ZorvelAd::mayActForPage(std::string_view what)
{
    if (!m_pageCall)
        return true;
    if (m_pageCall->touch == CallTouch::Unasked)
        m_pageCall->touch =
            m_pageCall->webView->consumeTransientActivation(what) ? CallTouch::Taken : CallTouch::Refused;
    return m_pageCall->touch == CallTouch::Taken;
}

bool ZorvelAd::takeTouch(std::string_view what)
{
    if (m_pageCall)
        return mayActForPage(what);
    return m_webView && m_webView->consumeTransientActivation(what);
}
