// The controller's creation, its request address and the client handshake with its pasteboards.
#include "sdk/cadrelle/CdAdViewController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/services/IdentifierManager.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Screen.h"
#include "sdk/cadrelle/CdAdView.h"
#include "sdk/cadrelle/CdAdapterManager.h"
#include "sdk/cadrelle/CdHandshakeReply.h"
#include "sdk/cadrelle/CdHosts.h"
#include "sdk/cadrelle/CdUtils.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* SharedPasteboardName = "cadrellePB";
constexpr const char* CidKey = "cadrelleCid";
constexpr const char* CuidKey = "cadrelleCuid";
constexpr const char* RequestTimeKey = "cpdRequestTime";
constexpr const char* InstalledKey = "installed";

// A value as it goes into a query or a form body: ids come from the server's XML and from ad
// pages, so "&" or "=" in one must not start another parameter.
std::string encoded(std::string_view value)
{
    return Foundation::percentEscape(value, "-._~");
}

std::string withoutSpaces(std::string text)
{
    std::erase(text, ' ');
    return text;
}

// The whole seconds of now, as the handshake's time is stored.
std::string nowText()
{
    return Foundation::format("%0.0f", Foundation::Clock::now());
}

// A text stored on a pasteboard's first item, when it is UTF-8.
std::optional<std::string> storedText(const UIKit::Pasteboard& pasteboard, std::string_view key)
{
    std::optional<Foundation::Data> data = pasteboard.dataForPasteboardType(key);
    if (!data || !Foundation::isValidUTF8(data->view()))
        return std::nullopt;
    return data->toString();
}

// The pasteboard's first item with `key` set to `value`, written back at once.
void storeText(UIKit::Pasteboard& pasteboard, const std::string& key, const std::string& value)
{
    Foundation::Array items = pasteboard.items();
    if (items.empty())
        return;
    Foundation::Dictionary first = items[0].dictionary();
    first.set(key, value);
    items[0] = std::move(first);
    pasteboard.setItems(items);
}

// Opens a named pasteboard so that it outlives the application: a new one gets one empty item.
std::shared_ptr<UIKit::Pasteboard> openPersistent(const std::string& name, bool& wasPersistent)
{
    auto pasteboard = UIKit::Pasteboard::pasteboardWithName(name, true);
    wasPersistent = pasteboard->isPersistent();
    if (!wasPersistent) {
        pasteboard->setPersistent(true);
        pasteboard->setItems({Foundation::Dictionary{}});
    }
    return pasteboard;
}

// The handshake connection keeps its delegate until the load ends; this one reaches the
// controller weakly, so the controller goes with its ad and cancels the load on the way.
class HandshakeDelegate : public Foundation::URLConnectionDelegate {
public:
    explicit HandshakeDelegate(std::weak_ptr<CdAdViewController> controller)
        : m_controller(std::move(controller))
    {
    }
    void didReceiveResponse(const Foundation::URLConnectionPtr& connection,
                            const Foundation::URLResponsePtr& response) override
    {
        if (auto controller = m_controller.lock())
            controller->didReceiveResponse(connection, response);
    }
    void didReceiveData(const Foundation::URLConnectionPtr& connection, const Foundation::Data& data) override
    {
        if (auto controller = m_controller.lock())
            controller->didReceiveData(connection, data);
    }
    void didFinishLoading(const Foundation::URLConnectionPtr& connection) override
    {
        if (auto controller = m_controller.lock())
            controller->didFinishLoading(connection);
    }
    void didFailWithError(const Foundation::URLConnectionPtr& connection,
                          const Foundation::ErrorPtr& error) override
    {
        if (auto controller = m_controller.lock())
            controller->didFailWithError(connection, error);
    }

private:
    std::weak_ptr<CdAdViewController> m_controller;
};

} // namespace

CdAdViewController::CdAdViewController() = default;

CdAdViewController::~CdAdViewController()
{
    if (m_handshake)
        m_handshake->cancel();
    if (m_fsView)
        m_fsView->removeFromSuperview();
    if (m_cdWindow)
        m_cdWindow->setHidden(true);
    if (auto window = m_rootWindow.lock())
        window->makeKeyAndVisible();
}

void CdAdViewController::initWithAppId(const std::string& appId, CdAdType type,
                                       const std::shared_ptr<CadrelleAd>& root, int reload,
                                       std::shared_ptr<Foundation::Dictionary> params)
{
    Foundation::checkMainThread();
    m_rootView = root;
    // Nobody else need hold a full-screen ad: it keeps itself through its handshake, and its
    // window keeps it from the start step on.
    if (type == CdAdTypeFullScreen)
        m_heldRootView = root;
    m_rootWindow.reset();
    m_cdWindow.reset();
    m_cdExpanded.reset();
    m_requiredWidth = m_requiredHeight = 0;
    m_iAdBannerDisplays = false;
    m_iAdTimeInterval = 0;
    m_cdAdType = type;
    m_aid = appId;
    m_portal.clear();
    m_version.clear();
    m_cid.clear();
    m_cuid.clear();
    m_allowOrienationChange = true;
    m_forceOrientation = "none";

    openPasteboards();

    if (reload == 0)
        m_cdReload = 15;
    else if (reload < 0)
        m_cdReload = 60;
    else
        m_cdReload = std::clamp(reload, 15, 300);

    buildBaseUrl(params);

    m_cdAdapterManager = Foundation::Object::create<CdAdapterManager>();
    m_cdAdapterManager->setDelegate(weakSelf<CdAdViewController>());
    m_cdAdapterManager->setParams(root, m_aid, m_portal, m_cdPasteboard, m_trackingDomainStr, m_align);

    m_adapterAdFailed = false;
    m_firstTimeWithAdapter = type != CdAdTypeFullScreen;
    m_adapters = m_cdAdapterManager->getAvailableAdapters();
    const int version = CdUtils::iOSVersion();
    m_isAdapterEnabled = !m_adapters.empty() && type != CdAdTypeText &&
                         !(type == CdAdTypeRectangle && !m_iPad) &&
                         !(m_iPad && version <= 5 && type == CdAdTypeRectangle) &&
                         !(m_iPad && CdUtils::iOSDoubleVersion() < 4.3 && type == CdAdTypeFullScreen);

    cpdRequest(true);
}

void CdAdViewController::openPasteboards()
{
    bool persistent = false;
    m_appPasteboard = openPersistent(
        Foundation::format("%@.%@", Foundation::Bundle::mainBundle()->bundleIdentifier(), m_aid), persistent);
    m_cdPasteboard = openPersistent(SharedPasteboardName, persistent);
    if (persistent && m_cdPasteboard->numberOfItems() > 0) {
        if (auto cid = storedText(*m_cdPasteboard, CidKey))
            m_cid = *cid;
        if (auto cuid = storedText(*m_cdPasteboard, CuidKey))
            m_cuid = *cuid;
    }
}

void CdAdViewController::buildBaseUrl(const std::shared_ptr<Foundation::Dictionary>& params)
{
    CdHosts hosts = CdHosts::current();
    std::string adBase = hosts.adBase;
    m_cpdDomainStr = hosts.registrationBase;
    m_trackingDomainStr = hosts.eventBase;
    bool testServer = false;
    if (params) {
        static const std::array<std::string, 6> domains = {"0", "1", "2", "3", "4", "5"};
        std::string domain = params->get("server_domain").stringValue();
        if (auto it = std::find(domains.begin(), domains.end(), domain); it != domains.end()) {
            adBase = m_cpdDomainStr = m_trackingDomainStr = hosts.testBases[it - domains.begin()];
            testServer = true;
        }
    }
    // Every value has its spaces removed, as the whole address has, and is then encoded.
    auto value = [](const Foundation::Value& v) { return encoded(withoutSpaces(v.stringValue())); };

    std::string url = adBase;
    url += m_cdAdType == CdAdTypeFullScreen ? "clientRequestWVFullScreenTouch?"
           : m_cdAdType == CdAdTypeText     ? "clientRequestWVTextOnly?"
                                            : "clientRequestWVBannerOnly?";
    url += "aid=" + encoded(withoutSpaces(m_aid));
    if (testServer)
        url += "&verbose=true";

    m_iPad = UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Pad;
    m_version = std::string("2.1.0-") + (m_iPad ? "iPad-" : "iOS-") + "2.0.3" + ".7";
    url += "&v=" + encoded(m_version);

    const bool text = m_cdAdType == CdAdTypeText;
    m_portal = m_iPad ? (text ? "946" : "947") : (text ? "632" : "642");
    const Foundation::Value* portal = params ? params->find("portal") : nullptr;
    url += "&po=" + (portal ? value(*portal) : m_portal);

    if (!text)
        url += CdUtils::iOSVersion() > 3 ? "&f=628" : "&f=116";

    m_align = 8;
    if (params) {
        if (const Foundation::Value* age = params->find(Key_Age)) {
            double years = age->doubleValue();
            if (years == std::floor(years) && years > 0 && years < 120)
                url += "&a=" + value(*age);
        }
        if (const Foundation::Value* gender = params->find(Key_Gender)) {
            static const std::array<std::string, 6> genders = {"M", "m", "F", "f", "Male", "Female"};
            if (std::find(genders.begin(), genders.end(), gender->stringValue()) != genders.end())
                url += "&g=" + value(*gender);
        }
        for (auto [key, name] : {std::pair{Key_Lg, "&lg="}, {Key_Keywords, "&k="}, {Key_Location, "&l="}})
            if (const Foundation::Value* found = params->find(key))
                url += name + value(*found);
        if (m_cdAdType != CdAdTypeFullScreen)
            if (const Foundation::Value* alignment = params->find(Key_Alignment))
                m_align = alignment->intValue();
    }

    if (!text && params) {
        if (m_cdAdType == CdAdTypeRectangle) {
            params->set(Key_RequiredAdWidth, "300");
            params->set(Key_RequiredAdHeight, "250");
        }
        auto size = [&](const char* required, const char* optional, const char* requiredName,
                        const char* optionalName, double& requiredValue) {
            if (const Foundation::Value* given = params->find(required)) {
                requiredValue = given->doubleValue();
                url += requiredName + value(*given);
            } else if (const Foundation::Value* wished = params->find(optional)) {
                std::string text = wished->stringValue();
                if (CdUtils::isNumber(text) && Foundation::doubleValue(text) > 0)
                    url += optionalName + value(*wished);
            }
        };
        size(Key_RequiredAdWidth, Key_OptionalAdWidth, "&rw=", "&ow=", m_requiredWidth);
        size(Key_RequiredAdHeight, Key_OptionalAdHeight, "&rh=", "&oh=", m_requiredHeight);
    }
    m_baseUrl = withoutSpaces(std::move(url));
}

std::optional<std::string> CdAdViewController::getRequestUrl() const
{
    if (m_baseUrl.empty())
        return std::nullopt;
    std::string url = m_baseUrl;
    if (!m_cid.empty())
        url += "&cid=" + encoded(m_cid);
    if (!m_cuid.empty())
        url += "&cuid=" + encoded(m_cuid);
    CoreGraphics::Rect screen = UIKit::Screen::mainScreen()->bounds();
    auto width = static_cast<long>(screen.width());
    auto height = static_cast<long>(screen.height());
    if (width > 0 && height > 0) {
        UIKit::InterfaceOrientation orientation =
            UIKit::Application::sharedApplication()->statusBarOrientation();
        if (orientation == UIKit::InterfaceOrientationLandscapeRight ||
            orientation == UIKit::InterfaceOrientationLandscapeLeft)
            std::swap(width, height);
        url += "&w=" + std::to_string(width) + "&h=" + std::to_string(height);
    }
    url += CdNetwork::internetConnection() == CdNetwork::Cellular ? "&nt=3G" : "&nt=WIFI";
    url += "&t=" + nowText();
    return url;
}

void CdAdViewController::cpdRequest(bool startAd)
{
    Foundation::checkMainThread();
    if (m_handshake) {
        // One handshake at a time; the one in flight starts the ad when either check asked.
        m_handshakeStartsAd = m_handshakeStartsAd || startAd;
        return;
    }
    if (m_appPasteboard->numberOfItems() > 0)
        if (std::optional<std::string> last = storedText(*m_appPasteboard, RequestTimeKey);
            last &&
            std::round(Foundation::Clock::now()) - Foundation::doubleValue(*last) < HandshakeInterval) {
            if (startAd)
                this->startAd();
            return;
        }

    std::string body = "cn=" + encoded(m_aid) + "&v=" + encoded(m_version);
    if (!m_cid.empty())
        body += "&cid=" + encoded(m_cid);
    if (!m_cuid.empty())
        body += "&cuid=" + encoded(m_cuid);
    if (auto identifiers = AdSupport::IdentifierManager::sharedManager())
        body += "&idfa=" + encoded(identifiers->advertisingIdentifier());
    if (auto vendor = UIKit::Device::currentDevice()->identifierForVendor())
        body += "&idfv=" + encoded(*vendor);
    for (const auto& [name, value] : m_adapters)
        body.append("&").append(encoded(name)).append("=").append(encoded(value.stringValue()));
    if (m_appPasteboard->numberOfItems() > 0 && !m_appPasteboard->valueForPasteboardType(InstalledKey)) {
        body += "&install=true";
        storeText(*m_appPasteboard, InstalledKey, "true");
    }

    auto request = Foundation::MutableURLRequest::create(
        Foundation::URL::fromString(m_cpdDomainStr + "actions" + "/createClient"),
        Foundation::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, HandshakeTimeout);
    request->setHTTPMethod("POST");
    request->setHTTPBody(Foundation::Data::fromString(body));
    request->setBodyLimit(HandshakeBodyLimit);
    request->setTotalTimeLimit(HandshakeTimeLimit);
    m_didFail = false;
    m_handshakeStartsAd = startAd;
    m_httpResponseData = {};
    m_handshake = Foundation::URLConnection::create(
        request, std::make_shared<HandshakeDelegate>(self<CdAdViewController>()));
    if (!m_handshake)
        handshakeFailed();
}

void CdAdViewController::didReceiveResponse(const Foundation::URLConnectionPtr& connection,
                                            const Foundation::URLResponsePtr& response)
{
    auto http = std::dynamic_pointer_cast<Foundation::HTTPURLResponse>(response);
    if (http && http->statusCode() == 200) {
        m_httpResponseData = {};
        return;
    }
    connection->cancel();
    handshakeFailed();
}

void CdAdViewController::didReceiveData(const Foundation::URLConnectionPtr& connection,
                                        const Foundation::Data& data)
{
    if (!m_didFail)
        m_httpResponseData.append(data);
}

void CdAdViewController::didFinishLoading(const Foundation::URLConnectionPtr& connection)
{
    if (m_didFail)
        return;
    // Read whole or not at all: a refused or broken reply changes no id.
    CdHandshakeReply reply = CdHandshakeReply::read(m_httpResponseData, m_adapters);
    m_httpResponseData = {};
    if (!reply.ok) {
        handshakeFailed();
        return;
    }
    m_handshake.reset();
    if (reply.cid) {
        m_cid = *reply.cid;
        storeText(*m_cdPasteboard, CidKey, m_cid);
    }
    if (reply.cuid) {
        m_cuid = *reply.cuid;
        storeText(*m_cdPasteboard, CuidKey, m_cuid);
    }
    m_adapters = reply.adapters;
    storeText(*m_appPasteboard, RequestTimeKey, nowText());
    if (!m_adapters.empty() && std::all_of(m_adapters.begin(), m_adapters.end(), [](const auto& entry) {
            return entry.second.stringValue() == "false";
        }))
        m_isAdapterEnabled = false;
    if (m_handshakeStartsAd)
        startAd();
}

void CdAdViewController::didFailWithError(const Foundation::URLConnectionPtr& connection,
                                          const Foundation::ErrorPtr& error)
{
    handshakeFailed();
}

void CdAdViewController::handshakeFailed()
{
    m_handshake.reset();
    m_httpResponseData = {};
    if (m_appPasteboard->numberOfItems() > 0)
        storeText(*m_appPasteboard, RequestTimeKey, "0");
    m_didFail = true;
    m_adapterAdFailed = true;
    if (m_handshakeStartsAd)
        startAd();
}

void CdAdViewController::startAd()
{
    // The full-screen ad's hold through its first handshake ends here (its window holds it next).
    std::shared_ptr<CadrelleAd> handshakeHold;
    if (m_cdAdType == CdAdTypeFullScreen && m_startSteps == 0)
        handshakeHold = std::move(m_heldRootView);
    ++m_startSteps;
    initAd();
}
