// The store-promotion SDK's session reply on any bytes, read as the session starter reads it:
// the platform's JSON facility, the ten fetch links, the install and analytics URLs, and the
// fetch URL of every unit with and without a placement, which is a link of the reply (marker
// replaced) or the fallback URL on the server base, never anything else.
#include "fuzz/FuzzSupport.h"

#include "sdk/tamblet/TambletSessionManager.h"
#include "sdk/tamblet/TambletSessionStarter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    Foundation::Value reply = TambletSessionStarter::createDictionaryFrom(Foundation::Data::fromString(text))
                                  .value_or(Foundation::Value());
    const Foundation::Array& links = reply["links"].array();
    TambletSessionStarter::urlFromArray(links, "install");
    TambletSessionStarter::analyticsLinkFromDict(reply);
    auto manager = TambletSessionManager::sharedManager();
    manager->setAppID("0123456789abcdef01234567");
    manager->setStarted(true);
    manager->setLinks(TambletSessionStarter::tambletLinksFromArray(links));
    // Every href of the reply, with the placement in place of its marker.
    std::vector<std::string> hrefs;
    for (const Foundation::Value& link : links)
        if (const std::string* href = link["href"].asString()) {
            hrefs.push_back(*href);
            std::string placed = *href;
            for (size_t at = placed.find("PLACEMENT_ID"); at != std::string::npos;
                 at = placed.find("PLACEMENT_ID", at + 1))
                placed.replace(at, 12, "P");
            hrefs.push_back(placed);
        }
    const std::string fallback =
        TambletSessionManager::serverBase() + "/api/v4/mobile_apps/0123456789abcdef01234567/";
    for (int unit = 0; unit <= 7; ++unit)
        for (const std::optional<std::string>& placement :
             {std::optional<std::string>(), std::optional<std::string>("P")}) {
            std::optional<std::string> url = manager->fetchURLforAdUnit(unit, placement);
            if ((unit < 1 || unit > 6) != !url)
                Fuzz::fail("a fetch URL for no unit, or none for a unit", text);
            if (url && !url->starts_with(fallback) &&
                std::find(hrefs.begin(), hrefs.end(), *url) == hrefs.end())
                Fuzz::fail("a fetch URL from neither the reply nor the server base", text);
        }
    return 0;
}
