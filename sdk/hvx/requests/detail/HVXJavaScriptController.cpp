#include "sdk/hvx/requests/detail/HVXJavaScriptController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/String.h"
#include "platform/foundation/UserDefaults.h"
#include "sdk/hvx/bridge/HVXMRAIDInterceptor.h"
#include "sdk/hvx/bridge/HVXNotificationCenter.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/bridge/HVXWebViewDelegate.h"
#include "sdk/hvx/statistics/HVXStatisticsCore.h"
#include "sdk/hvx/support/HVXMacros.h"

#include <algorithm>

struct HVXJavaScriptController::Page {
    std::string scriptURL;
    std::shared_ptr<HVXWebView> webView;
    std::shared_ptr<HVXWebViewDelegate> delegate;
    std::deque<std::string> commands; // oldest first
    Foundation::NotificationCenter::Observer finished;
    Foundation::NotificationCenter::Observer failed;
};

namespace {

std::shared_ptr<HVXJavaScriptController>& sharedSlot()
{
    static Foundation::NoDestructor<std::shared_ptr<HVXJavaScriptController>> shared;
    return shared.get();
}

std::optional<std::string> stringParameter(const Foundation::Dictionary& info, std::string_view key)
{
    const Foundation::Value& value = info[key];
    if (value.isNull())
        return std::nullopt;
    return value.stringValue();
}

} // namespace

std::shared_ptr<HVXJavaScriptController> HVXJavaScriptController::sharedInstance()
{
    std::shared_ptr<HVXJavaScriptController>& shared = sharedSlot();
    if (!shared)
        shared = Foundation::Object::create<HVXJavaScriptController>();
    return shared;
}

void HVXJavaScriptController::clear()
{
    sharedSlot().reset();
}

HVXJavaScriptController::HVXJavaScriptController()
{
    requireCreate();
}

HVXJavaScriptController::~HVXJavaScriptController()
{
    m_messageObservers.clear();
    if (m_buildAdJS) {
        m_buildAdJS->setDelegate({});
        m_buildAdJS->cancel();
    }
    for (auto& [url, page] : m_pages)
        page->webView->setDelegate({});
}

void HVXJavaScriptController::didCreate()
{
    Named::didCreate();
    using Handler = void (HVXJavaScriptController::*)(const Foundation::Notification&);
    const std::pair<const char*, Handler> messages[] = {
        {"loadAdURL", &HVXJavaScriptController::loadAdURL},
        {"invalidRequest", &HVXJavaScriptController::invalidRequest},
        {"loadSdkConstants", &HVXJavaScriptController::loadSdkConstants},
    };
    for (const auto& message : messages) {
        Handler handler = message.second;
        m_messageObservers.push_back(HVXNotificationCenter::defaultCenter().addObserver(
            message.first, Foundation::Value(),
            [weak = weakSelf<HVXJavaScriptController>(), handler](const auto& note) {
                auto self = weak.lock();
                if (self && self->isOwnPage(note.object))
                    ((*self).*handler)(note);
            }));
    }
}

bool HVXJavaScriptController::isOwnPage(const Foundation::Value& object) const
{
    auto sender = object.objectAs<HVXWebView>();
    if (!sender)
        return false;
    return std::any_of(m_pages.begin(), m_pages.end(),
                       [&](const auto& entry) { return entry.second->webView == sender; });
}

void HVXJavaScriptController::executeJavaScriptFileFromURL(
    const std::string& url, const std::shared_ptr<HVXJavaScriptControllerDelegate>& delegate)
{
    if (!delegate)
        return;
    std::optional<Foundation::URL> scriptURL = Foundation::URL::fromString(url);
    if (!scriptURL || Foundation::lowercase(scriptURL->scheme().value_or("")) != "https" ||
        scriptURL->host().value_or("").empty()) {
        HVXMacros::pubLog("Refusing the core script at " + url + ": it is only loaded over https.");
        delegate->failedJavaScriptFile();
        return;
    }
    auto keep = self<HVXJavaScriptController>();
    addPendingDelegate(delegate);
    if (cachedJavaScriptFileURL() != url) {
        clearCachedFile();
        m_buildAdJS = std::make_shared<HVXCachedFile>(weakSelf<HVXJavaScriptController>(), scriptURL);
    }
    // The date of the next check lives in the statistics store "HVXSlot", shared by every script URL.
    auto store = std::make_shared<HVXStatisticsCore>();
    store->setIdentifier("HVXSlot");
    Foundation::Date now = Foundation::Date::now();
    Foundation::Value expires = store->dateForKey("expireDate");
    bool current = !expires.isDate() || expires.date().timeIntervalSince1970() >= now.timeIntervalSince1970();
    std::optional<std::string> text = m_buildAdJS->contentAsString();
    if (current && text && !text->empty()) {
        cachedFileDownloadDidEnd(*m_buildAdJS);
        return;
    }
    store->setDate(Foundation::Value(Foundation::Date(now.timeIntervalSince1970() + ScriptCheckInterval)),
                   "expireDate");
    store->synchronize();
    m_buildAdJS->validate();
}

std::string HVXJavaScriptController::cachedJavaScriptFileURL() const
{
    if (!m_buildAdJS || !m_buildAdJS->sourceURL())
        return {};
    return m_buildAdJS->sourceURL()->absoluteString();
}

void HVXJavaScriptController::clearCachedFile()
{
    if (!m_buildAdJS)
        return;
    m_buildAdJS->setDelegate({});
    m_buildAdJS->cancel();
    m_buildAdJS.reset();
}

void HVXJavaScriptController::addPendingDelegate(
    const std::shared_ptr<HVXJavaScriptControllerDelegate>& delegate)
{
    std::lock_guard lock(m_pendingLock);
    if (std::find(m_pendingDelegates.begin(), m_pendingDelegates.end(), delegate) == m_pendingDelegates.end())
        m_pendingDelegates.push_front(delegate);
}

void HVXJavaScriptController::addDelegate(const std::shared_ptr<HVXJavaScriptControllerDelegate>& delegate)
{
    std::string requestId;
    {
        std::lock_guard lock(m_lock);
        requestId = std::to_string(m_requestId++);
    }
    delegate->setRequestId(requestId);
    std::lock_guard lock(m_delegatesLock);
    m_delegates[requestId] = delegate;
}

void HVXJavaScriptController::removeDelegateWithRequestId(const std::string& requestId)
{
    std::lock_guard lock(m_delegatesLock);
    m_delegates.erase(requestId);
}

void HVXJavaScriptController::removePendingDelegate(
    const std::shared_ptr<HVXJavaScriptControllerDelegate>& delegate)
{
    std::lock_guard lock(m_pendingLock);
    std::erase(m_pendingDelegates, delegate);
}

void HVXJavaScriptController::removeAllDelegates()
{
    m_messageObservers.clear();
    {
        std::lock_guard lock(m_pendingLock);
        m_pendingDelegates.clear();
    }
    std::lock_guard lock(m_delegatesLock);
    m_delegates.clear();
}

std::shared_ptr<HVXJavaScriptController::Page> HVXJavaScriptController::currentPage() const
{
    auto found = m_pages.find(cachedJavaScriptFileURL());
    return found == m_pages.end() ? nullptr : found->second;
}

std::shared_ptr<HVXWebView> HVXJavaScriptController::buildAdWebView() const
{
    auto page = currentPage();
    return page ? page->webView : nullptr;
}

size_t HVXJavaScriptController::pendingDelegateCount() const
{
    std::lock_guard lock(m_pendingLock);
    return m_pendingDelegates.size();
}

size_t HVXJavaScriptController::delegateCount() const
{
    std::lock_guard lock(m_delegatesLock);
    return m_delegates.size();
}

void HVXJavaScriptController::runCommandOnWebView(const std::string& script)
{
    auto page = currentPage();
    if (!page) {
        setupBuildAdWebView();
        page = currentPage();
        if (!page)
            return;
    }
    if (page->delegate->hasLoadedAtLeastOnce())
        page->webView->stringByEvaluatingJavaScriptFromString(script);
    else
        page->commands.push_back(script);
}

void HVXJavaScriptController::buildAdURLFromRequestParameters(const Foundation::Value& parameters)
{
    std::optional<std::string> text = m_buildAdJS ? m_buildAdJS->contentAsString() : std::nullopt;
    if (!text || text->empty()) {
        failedToDownloadJavaScriptWithError(nullptr);
        return;
    }
    if (!currentPage())
        setupBuildAdWebView();
    if (parameters.isNull())
        return;
    std::string json = HVXMacros::jsonifyDictionary(parameters).value_or("");
    runCommandOnWebView("DUDO_buildAdURL(" + json + ");");
}

void HVXJavaScriptController::buildAdURLForPendingDelegates()
{
    auto keep = self<HVXJavaScriptController>();
    for (;;) {
        std::shared_ptr<HVXJavaScriptControllerDelegate> oldest;
        {
            std::lock_guard lock(m_pendingLock);
            if (m_pendingDelegates.empty())
                return;
            oldest = m_pendingDelegates.back();
            m_pendingDelegates.pop_back();
        }
        addDelegate(oldest);
        buildAdURLFromRequestParameters(oldest->requestParameters());
    }
}

void HVXJavaScriptController::setupBuildAdWebView()
{
    std::string url = cachedJavaScriptFileURL();
    std::optional<std::string> script = m_buildAdJS ? m_buildAdJS->contentAsString() : std::nullopt;
    if (url.empty() || !script || m_pages.count(url))
        return;
    auto page = std::make_shared<Page>();
    page->scriptURL = url;
    page->delegate = std::make_shared<HVXWebViewDelegate>(HVXWebViewDelegate::Handlers::None);
    page->webView = Foundation::Object::create<HVXWebView>(CoreGraphics::Rect{0, 0, 0, 0});
    page->webView->setHidden(true);
    page->webView->setDelegate(page->delegate);
    std::weak_ptr<Page> weakPage = page;
    auto weak = weakSelf<HVXJavaScriptController>();
    Foundation::Value sender(page->webView);
    page->finished = HVXNotificationCenter::defaultCenter().addObserver(
        HVXWebViewDelegate::WebViewDidFinishLoadNotification, sender, [weak, weakPage](const auto&) {
            auto self = weak.lock();
            auto page = weakPage.lock();
            if (self && page)
                self->pageDidFinishLoad(page);
        });
    page->failed = HVXNotificationCenter::defaultCenter().addObserver(
        HVXWebViewDelegate::WebViewDidFailLoadNotification, sender, [weak, weakPage](const auto&) {
            auto self = weak.lock();
            auto page = weakPage.lock();
            if (self && page)
                self->pageDidFailLoad(page);
        });
    m_pages[url] = page;
    // The page's origin is the script's own: https on the script's host and port.
    std::optional<Foundation::URL> scriptURL = m_buildAdJS->sourceURL();
    std::string origin = "https://" + scriptURL->host().value_or("");
    if (scriptURL->port())
        origin.append(":").append(std::to_string(*scriptURL->port()));
    page->webView->loadHTMLString("<html><head><script>" + *script + "</script></head><body></body></html>",
                                  Foundation::URL::fromString(origin));
}

void HVXJavaScriptController::pageDidFinishLoad(const std::shared_ptr<Page>& page)
{
    auto keep = self<HVXJavaScriptController>();
    page->finished.remove();
    page->failed.remove();
    // A script that did not evaluate (not script at all, or one that stopped before defining its
    // entry point) would leave every build unanswered for good: its page counts as one that
    // failed to load, and the cached copy goes, so the next request fetches the script again.
    WebKit::ScriptOutcome entry = page->webView->evaluateScript("typeof DUDO_buildAdURL");
    if (!entry.ok || entry.value != "function") {
        HVXMacros::pubLog("The core script at " + page->scriptURL +
                          " did not evaluate; it is dropped and fetched again at the next request.");
        if (page->scriptURL == cachedJavaScriptFileURL())
            m_buildAdJS->invalidate();
        pageDidFailLoad(page);
        return;
    }
    while (!page->commands.empty()) {
        std::string command = std::move(page->commands.front());
        page->commands.pop_front();
        page->webView->stringByEvaluatingJavaScriptFromString(command);
    }
}

void HVXJavaScriptController::pageDidFailLoad(const std::shared_ptr<Page>& page)
{
    auto keep = self<HVXJavaScriptController>();
    // The page goes, with the commands it never ran; the next build makes a new one. The slots
    // whose builds went to it are told and let go (their answers would have come from it); the
    // pending ones keep waiting for the script.
    m_pages.erase(page->scriptURL);
    page->finished.remove();
    page->failed.remove();
    page->webView->setDelegate({});
    std::map<std::string, std::shared_ptr<HVXJavaScriptControllerDelegate>> issued;
    {
        std::lock_guard lock(m_delegatesLock);
        issued.swap(m_delegates);
    }
    std::vector<std::shared_ptr<HVXJavaScriptControllerDelegate>> pending;
    {
        std::lock_guard lock(m_pendingLock);
        pending.assign(m_pendingDelegates.begin(), m_pendingDelegates.end());
    }
    for (const auto& [id, delegate] : issued)
        delegate->failedJavaScriptFile();
    for (const auto& delegate : pending)
        delegate->failedJavaScriptFile();
}

void HVXJavaScriptController::cachedFileDownloadDidEnd(HVXCachedFile& file)
{
    buildAdURLForPendingDelegates();
    runCommandOnWebView("DUDO_getSdkConstants();");
}

void HVXJavaScriptController::cachedFileDownloadDidFail(HVXCachedFile& file,
                                                        const Foundation::ErrorPtr& error)
{
    failedToDownloadJavaScriptWithError(error);
}

void HVXJavaScriptController::failedToDownloadJavaScriptWithError(const Foundation::ErrorPtr& error)
{
    auto keep = self<HVXJavaScriptController>();
    std::optional<std::string> older = m_buildAdJS ? m_buildAdJS->contentAsString() : std::nullopt;
    if (older && !older->empty()) {
        buildAdURLForPendingDelegates();
        return;
    }
    // The slots stay pending (once each): a later download serves them.
    std::vector<std::shared_ptr<HVXJavaScriptControllerDelegate>> pending;
    {
        std::lock_guard lock(m_pendingLock);
        pending.assign(m_pendingDelegates.begin(), m_pendingDelegates.end());
    }
    for (const auto& delegate : pending)
        delegate->failedJavaScriptFile();
}

void HVXJavaScriptController::loadAdURL(const Foundation::Notification& notification)
{
    std::optional<std::string> requestId = stringParameter(notification.userInfo, "request_id");
    if (!requestId)
        return;
    std::shared_ptr<HVXJavaScriptControllerDelegate> delegate;
    {
        std::lock_guard lock(m_delegatesLock);
        auto found = m_delegates.find(*requestId);
        if (found == m_delegates.end())
            return;
        delegate = found->second;
    }
    delegate->loadAdURL(notification);
    removeDelegateWithRequestId(*requestId);
}

void HVXJavaScriptController::invalidRequest(const Foundation::Notification& notification)
{
    HVXMacros::pubLog("Invalid Request: " + Foundation::Value(notification.userInfo).description());
    std::optional<std::string> requestId = stringParameter(notification.userInfo, "request_id");
    if (!requestId)
        return;
    std::shared_ptr<HVXJavaScriptControllerDelegate> delegate;
    {
        std::lock_guard lock(m_delegatesLock);
        auto found = m_delegates.find(*requestId);
        if (found == m_delegates.end())
            return;
        delegate = found->second;
        m_delegates.erase(found);
    }
    delegate->invalidJavaScriptRequest();
}

void HVXJavaScriptController::loadSdkConstants(const Foundation::Notification& notification)
{
    const Foundation::Dictionary& info = notification.userInfo;
    HVXMRAIDInterceptor::setBannerImplementationPath(stringParameter(info, "mraid_banner_path"));
    HVXMRAIDInterceptor::setInterstitialImplementationPath(stringParameter(info, "mraid_interstitial_path"));
    HVXMRAIDInterceptor::setExpandedBannerImplementationPath(
        stringParameter(info, "mraid_expanded_banner_path"));
    if (stringParameter(info, "mraid_disable_redirect") == "1")
        HVXMRAIDInterceptor::disallow();
    else
        HVXMRAIDInterceptor::allow();
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    for (const char* key : {"bad_ad_report_path", "as_domains"}) {
        const Foundation::Value& value = info[key];
        if (value.isString() && !value.string().empty())
            defaults->setObject(value, key);
    }
}
