// Choosing the proxy a request goes through: the one its owner set, else the system's for
// its URL. Proxy auto-configuration scripts are not fetched or run here: a setting that names
// one is logged and the request goes direct.
#include "libs/http/HttpRequest.h"

#include "platform/foundation/Log.h"
#include "platform/network/Proxies.h"

using namespace Foundation;

namespace {

// Where a URL points, without any user name or password it carries (those are never logged).
std::string addressForLog(const URL& url)
{
    std::string address = url.scheme().value_or("") + "://" + url.host().value_or("");
    if (url.port())
        address += ":" + std::to_string(*url.port());
    return address + url.percentEncodedPath();
}

void logScriptNotRun(const std::string& script, const std::optional<URL>& target)
{
    log("HttpRequest: proxy auto-configuration script %@ is not run; %@ connects directly", script,
        target ? addressForLog(*target) : std::string());
}

} // namespace

bool HttpRequest::configureProxies()
{
    if (isPACFileRequest() || proxyHost() || proxyPort() != 0)
        return true;
    auto target = url();
    if (auto script = PACurl()) {
        logScriptNotRun(addressForLog(*script), target);
        return true;
    }
    if (!target)
        return true;
    Array proxies = CFNetwork::copyProxiesForURL(*target, CFNetwork::copySystemProxySettings());
    if (proxies.empty())
        return true;
    const Value& first = proxies.front();
    const Value& scriptLocation = first[CFNetwork::ProxyAutoConfigurationURLKey];
    if (!scriptLocation.isNull()) {
        auto script = URL::fromString(scriptLocation.stringValue());
        setPACurl(script);
        logScriptNotRun(script ? addressForLog(*script) : std::string(), target);
        return true;
    }
    const Value& host = first[CFNetwork::ProxyHostNameKey];
    if (host.isNull() || host.stringValue().empty())
        return true;
    setProxyHost(host.stringValue());
    setProxyPort(first[CFNetwork::ProxyPortNumberKey].intValue());
    setProxyType(first[CFNetwork::ProxyTypeKey].stringValue());
    return true;
}
