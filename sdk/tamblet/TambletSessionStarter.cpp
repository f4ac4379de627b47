#include "sdk/tamblet/TambletSessionStarter.h"

#include "platform/foundation/Format.h"
#include "sdk/tamblet/TambletAnalytics.h"
#include "sdk/tamblet/TambletAnalyticsEvent.h"
#include "sdk/tamblet/TambletDeviceInfo.h"
#include "sdk/tamblet/TambletHttpClient.h"
#include "sdk/tamblet/TambletInstallRegister.h"
#include "sdk/tamblet/TambletJSONSerialization.h"
#include "sdk/tamblet/TambletLog.h"
#include "sdk/tamblet/TambletSessionManager.h"

std::shared_ptr<TambletSessionStarter> TambletSessionStarter::initWithAppId(std::string appID)
{
    auto starter = std::make_shared<TambletSessionStarter>();
    starter->m_appID = std::move(appID);
    starter->m_analyticsGroup = TambletAnalyticsEventGroupSession::eventGroup();
    starter->m_analyticsGroup->addEvent(TambletAnalyticsEventInit::event());
    return starter;
}

std::string TambletSessionStarter::url() const
{
    return Foundation::format("%@/api/v4/mobile_apps/%@/sessions.json", TambletSessionManager::serverBase(),
                              m_appID);
}

void TambletSessionStarter::start()
{
    // The callbacks own the starter until one of them has run.
    auto self = this->self<TambletSessionStarter>();
    auto event = TambletAnalyticsEventFetch::event();
    event->setUrl(url());
    TambletHttpClient::post(
        TambletDeviceInfo().toTambletJsonEntity(), url(),
        [self, event](const Foundation::HTTPURLResponsePtr& response, const Foundation::Data& body) {
            self->sessionReceived(body);
            event->setStatus(response ? response->statusCode() : 0);
            event->complete();
            self->m_analyticsGroup->addEvent(event);
        },
        [self, event](const Foundation::ErrorPtr& error) {
            std::string description = error ? error->localizedDescription() : std::string();
            TambletLog(Foundation::format("Session start fail with error: %@", description));
            event->setErrorMessage(description);
            event->complete();
            self->m_analyticsGroup->addEvent(event);
        });
}

void TambletSessionStarter::sessionReceived(const Foundation::Data& body)
{
    Foundation::Value reply = createDictionaryFrom(body).value_or(Foundation::Value());
    const Foundation::Array& links = reply["links"].array();
    auto manager = TambletSessionManager::sharedManager();
    // The server's User-Agent goes into the header of every later request, so a text that would
    // end that header (a line break or another control character) is not taken.
    std::optional<std::string> userAgent = reply["customUserAgent"].optionalString();
    if (userAgent && TambletHttpClient::isHeaderValue(*userAgent))
        manager->setCustomUserAgent(std::move(userAgent));
    else
        manager->setCustomUserAgent(TambletDeviceInfo().userAgent());
    regiterInstallWithUrlFromArray(links);
    manager->setLinks(tambletLinksFromArray(links));
    TambletAnalytics::session()->setUrl(analyticsLinkFromDict(reply));
}

std::shared_ptr<TambletLinks> TambletSessionStarter::tambletLinksFromArray(const Foundation::Array& links)
{
    return TambletLinks::fromArray(links);
}

void TambletSessionStarter::regiterInstallWithUrlFromArray(const Foundation::Array& links)
{
    TambletInstallRegister::registerWithURL(urlFromArray(links, "install"))->registerInstall();
}

std::optional<std::string> TambletSessionStarter::analyticsLinkFromDict(const Foundation::Value& reply)
{
    return reply["analytics"]["v1"]["session_url"].optionalString();
}

std::optional<std::string> TambletSessionStarter::urlFromArray(const Foundation::Array& links,
                                                               const std::string& rel)
{
    return TambletLinks::urlFromArray(links, rel);
}

std::optional<Foundation::Value> TambletSessionStarter::createDictionaryFrom(const Foundation::Data& data)
{
    return TambletJSONSerialization::JSONObjectWithData(data, nullptr);
}
