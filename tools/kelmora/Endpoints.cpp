#include "Endpoints.h"

#include "app/Helper.h"
#include "app/SettingsManager.h"
#include "demo/DemoServer.h"
#include "platform/foundation/String.h"
#include "platform/foundation/URL.h"
#include "platform/network/TrustSettings.h"
#include "sdk/bekloft/BKSDK.h"
#include "sdk/drovane/DrovaneAgent.h"
#include "sdk/drovane/DrovaneInternalUtils.h"
#include "sdk/tamblet/TambletSessionManager.h"
#include "sdk/zorvel/Zorvel.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"

#include <algorithm>

Endpoints Endpoints::defaults()
{
    Endpoints endpoints;
    endpoints.zorvel = {ZorvelNetworkUtil::DefaultCollectorHost, ZorvelNetworkUtil::DefaultAdServerHost,
                        ZorvelNetworkUtil::DefaultAdLogHost, "", ""};
    endpoints.drovane = {DrovaneAgent::DefaultCollectorHost, true,
                         DrovaneInternalUtils::DefaultCarrierCheckHost};
    endpoints.bekloftHost = BKDefaultSDKHost;
    endpoints.tambletServerBase = TambletSessionManager::DefaultServerBase;
    return endpoints;
}

std::optional<Endpoints> Endpoints::forServer(const std::string& url)
{
    std::optional<Foundation::URL> server = Foundation::URL::fromString(url);
    // The scheme as the SDKs name it, whatever its case in the address.
    const std::string scheme =
        server && server->scheme() ? Foundation::asciiLowercase(*server->scheme()) : "";
    if (!server || !server->host() || server->host()->empty() || (scheme != "http" && scheme != "https"))
        return std::nullopt;
    const std::string host = *server->host();
    const bool https = scheme == "https";
    // "host" or "host:port", as the agents name a server.
    std::string authority = host + (server->port() ? ":" + std::to_string(*server->port()) : "");
    std::string origin = scheme + "://" + authority;
    // The peers reached over https go to the same host and port, which then answers TLS (the
    // standalone demo server answers both on its one port): the URL's port, or its scheme's.
    int port = server->port().value_or(https ? 443 : 80);
    std::string secureAuthority = host + (port == 443 ? "" : ":" + std::to_string(port));
    std::string secureOrigin = "https://" + secureAuthority;
    Endpoints endpoints = defaults();
    endpoints.appServer = url;
    endpoints.videoSiteHost = secureAuthority;
    endpoints.zorvel = {authority, host, secureAuthority, origin + "/aas.do", secureOrigin + "/v5/getAds.do"};
    endpoints.drovane = {secureAuthority, true, host};
    endpoints.hvx = HVXHosts::allAt(secureOrigin, "." + host);
    endpoints.bekloftHost = host;
    endpoints.tambletServerBase = secureOrigin;
    endpoints.cadrelle = CdHosts::allAt(secureOrigin);
    return endpoints;
}

Endpoints Endpoints::forDemo(const Demo::DemoServer& demo)
{
    const Demo::DemoServer::Addresses& addresses = demo.addresses();
    std::string plainHost = addresses.baseURL.substr(addresses.baseURL.find("://") + 3);
    Endpoints endpoints = defaults();
    endpoints.appServer = addresses.baseURL;
    endpoints.videoSiteHost = demo.videoSiteHost();
    endpoints.trustedCAFiles = {addresses.caFile};
    // The analytics agent reports to the demo's plain listener and watches the loopback host;
    // the performance agent reaches the demo's collector over TLS and asks about the loopback
    // host for its carrier: addresses, so nothing asks DNS for the vendors' public names.
    // The vendor ad SDK's ad server keeps the vendor's name, which the demo answers for over TLS.
    endpoints.zorvel = {plainHost, "127.0.0.1", ZorvelNetworkUtil::DefaultAdLogHost,
                        addresses.baseURL + "/aas.do",
                        "https://" + std::string(ZorvelNetworkUtil::DefaultAdServerHost) + "/v5/getAds.do"};
    endpoints.drovane = {demo.videoSiteHost(), true, "127.0.0.1"};
    return endpoints;
}

std::vector<std::string> Endpoints::demoHostNames()
{
    HVXHosts hosts = defaults().hvx;
    std::vector<std::string> names;
    for (const std::string& origin : {hosts.scriptOrigin, hosts.mediaOrigin, hosts.mediationReportingOrigin,
                                      hosts.reportOrigin, hosts.adExchangeOrigin})
        if (auto url = Foundation::URL::fromString(origin);
            url && url->host() && std::find(names.begin(), names.end(), *url->host()) == names.end())
            names.push_back(*url->host());
    return names;
}

void Endpoints::install() const
{
    if (!appServer.empty())
        SettingsManager::setFixedServerURL(appServer);
    if (!videoSiteHost.empty())
        Helper::setVideoSiteHost(videoSiteHost);
    if (!trustedCAFiles.empty())
        CFNetwork::TrustSettings::setExtraTrustedCAFiles(trustedCAFiles);
    HVXHosts::set(hvx);
    bk_set_sdk_host(bekloftHost);
    if (!tambletServerBase.empty())
        TambletSessionManager::setServerBase(tambletServerBase);
    CdHosts::set(cadrelle);
}

AppDelegate::Agents Endpoints::agents() const
{
    AppDelegate::Agents agents = AppDelegate::Agents::sdk();
    agents.startPerformanceAgent = [hosts = drovane](const std::string& token) {
        DrovaneInternalUtils::setCarrierCheckHost(hosts.carrierCheckHost);
        DrovaneAgent::startWithApplicationToken(token, hosts.collectorHost, hosts.useSSL);
    };
    agents.startAnalyticsSession = [hosts = zorvel,
                                    start = agents.startAnalyticsSession](const std::string& key) {
        ZorvelNetworkUtil::setCollectorHost(hosts.collectorHost);
        ZorvelNetworkUtil::setAdServerHost(hosts.adServerHost);
        ZorvelNetworkUtil::setAdLogHost(hosts.adLogHost);
        if (!hosts.serverURL.empty())
            Zorvel::setServerURL(hosts.serverURL);
        if (!hosts.adServerURL.empty())
            ZorvelNetworkUtil::setAdServerUrl(hosts.adServerURL);
        start(key);
    };
    return agents;
}
