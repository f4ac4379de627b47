// The banner SDK's URL handling on any bytes: the ad URL stash's canonical page URLs (a URL
// without host stays itself; a page URL meets a Referer text that adds a fragment, or a final
// "/" before its fragment), "mailto:" and "sms:" URLs as the ad web
// view's policy sees them (their scheme, never a gmsg message), impression tickets of URL paths
// (two pieces of the path, one "/" between), and query parameters appended to an ad URL (each
// reads back with its value, before a trailing "&adurl=").
#include "fuzz/FuzzSupport.h"

#include "platform/foundation/String.h"
#include "platform/foundation/URL.h"
#include "sdk/hvx/bridge/HVXAdURLStash.h"
#include "sdk/hvx/bridge/HVXGMSGHandler.h"
#include "sdk/hvx/support/HVXNetworkUtilities.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void checkCanonical(const std::string& text)
{
    std::optional<Foundation::URL> url = Foundation::URL::fromString(text);
    if (!url)
        return;
    std::optional<Foundation::URL> canonical = HVXAdURLStash::canonicalURLForURL(url);
    if (!url->host() || url->host()->empty()) {
        if (!canonical || canonical->absoluteString() != url->absoluteString())
            Fuzz::fail("a URL without host changed in the canonical form", text);
        return;
    }
    if (!canonical)
        return;
    // A page URL and the Referer texts naming it meet: with a fragment, with a final "/".
    if (text.find('#') != std::string::npos)
        return;
    std::vector<std::string> referers = {text + "#top"};
    if (!text.empty() && text.back() != '/')
        referers.push_back(text + "/");
    for (const std::string& referer : referers) {
        std::optional<Foundation::URL> other =
            HVXAdURLStash::canonicalURLForURL(Foundation::URL::fromString(referer));
        if (other && other->absoluteString() != canonical->absoluteString())
            Fuzz::fail("a page URL and its Referer text do not meet", text + "\n" + referer);
    }
}

void checkLeaving(const std::string& text, const char* scheme)
{
    std::optional<Foundation::URL> url = Foundation::URL::fromString(text);
    if (!url)
        return;
    if (Foundation::lowercase(url->scheme().value_or("")) != scheme)
        Fuzz::fail("a URL read with another scheme", text);
    if (HVXGMSGHandler::isGMSG(url))
        Fuzz::fail("a composer URL taken for a gmsg message", text);
}

void checkTicket(const std::string& path)
{
    std::optional<std::string> ticket = HVXNetworkUtilities::getImpressionTicketFromUrlPath(path);
    if (!ticket)
        return;
    if (std::count(ticket->begin(), ticket->end(), '/') != 1)
        Fuzz::fail("a ticket that is not two pieces", path);
    if (path.find("/" + *ticket) == std::string::npos)
        Fuzz::fail("a ticket that is not in its path", path);
}

void checkAppended(const std::string& bytes)
{
    if (!Foundation::isValidUTF8(bytes))
        return;
    Foundation::Dictionary parameters;
    std::vector<std::string> values = Foundation::componentsSeparatedByString(bytes, "\n");
    for (size_t i = 0; i < values.size() && i < 8; ++i)
        parameters.set("k" + std::to_string(i), Foundation::Value(values[i]));
    auto base =
        Foundation::URL::fromString("https://ads.example/mads/gma?x=1&adurl=https://landing.example/");
    std::optional<Foundation::URL> url = HVXNetworkUtilities::appendQueryParameters(parameters, base);
    if (!url)
        Fuzz::fail("appending parameters lost the URL", bytes);
    Foundation::Dictionary reread = HVXNetworkUtilities::dictionaryFromQueryString(url->query(), false);
    for (const auto& [key, value] : parameters) {
        if (value.stringValue().empty())
            continue;
        if (reread[key].stringValue() != value.stringValue())
            Fuzz::fail("an appended parameter reads back otherwise", key + "=" + value.stringValue());
    }
    if (reread["adurl"].stringValue() != "https://landing.example/")
        Fuzz::fail("the ad URL's landing page moved", url->absoluteString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const std::string& text :
         {bytes, "http://ads.example/" + bytes, "https://127.0.0.1:8080/" + bytes, "http://" + bytes})
        checkCanonical(text);
    checkLeaving("mailto:" + bytes, "mailto");
    checkLeaving("SMS:" + bytes, "sms");
    checkTicket(bytes);
    checkAppended(bytes);
    return 0;
}
