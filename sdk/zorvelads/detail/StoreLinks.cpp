#include "sdk/zorvelads/detail/StoreLinks.h"

#include "platform/foundation/String.h"
#include "platform/foundation/URL.h"
#include "platform/services/StoreProductViewController.h"

bool ZorvelStoreLinks::isAppStoreUrl(const std::string& url)
{
    std::optional<Foundation::URL> parsed = Foundation::URL::fromString(url);
    const std::string host = Foundation::lowercase(parsed ? parsed->host().value_or("") : "");
    return host.ends_with(StoreKit::Store.webHost) || url.find("http") == std::string::npos;
}

bool ZorvelStoreLinks::isWebAddress(const std::string& url)
{
    std::optional<Foundation::URL> parsed = Foundation::URL::fromString(url);
    const std::string scheme = Foundation::lowercase(parsed ? parsed->scheme().value_or("") : "");
    return scheme == "http" || scheme == "https";
}
