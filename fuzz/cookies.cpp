// Cookies from any "Set-Cookie" field (the first byte picks the URL that answered): every cookie
// read has a name, a domain the answering host may set and a path; it survives a round trip
// through its properties; a storage takes them and hands them back for the URL. Cookie dates
// are read from the same bytes too.
#include "fuzz/FuzzSupport.h"

#include "platform/network/HTTPCookie.h"
#include "platform/network/HTTPCookieStorage.h"

#include <cstddef>
#include <cstdint>
#include <string>

using Foundation::HTTPCookie;
using Foundation::HTTPCookiePtr;
using Foundation::URL;
using Foundation::Value;

namespace {

const char* const s_urls[] = {
    "http://www.example.com/shows/list.json",
    "https://example.com",
    "http://127.0.0.1:8080/a/b/",
    "http://EXAMPLE.com/Path?q=1",
    "http://localhost/",
};

std::string describe(const HTTPCookie& cookie)
{
    return cookie.name() + "=" + cookie.value() + " domain " + cookie.domain() + " path " + cookie.path();
}

void checkCookie(const HTTPCookie& cookie, const std::string& host)
{
    if (cookie.name().empty() || cookie.domain().empty() || cookie.path().empty() || cookie.path()[0] != '/')
        Fuzz::fail("a cookie without a name, a domain or a path", describe(cookie));
    if (!cookie.domainMatchesHost(host))
        Fuzz::fail("a cookie for a domain its host may not set", describe(cookie) + " from " + host);
    HTTPCookiePtr copy = HTTPCookie::cookieWithProperties(cookie.properties());
    if (!copy || !copy->isEqual(cookie))
        Fuzz::fail("a cookie reads back otherwise from its properties",
                   describe(cookie) + "\n" + Value(cookie.properties()).description());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    URL url = *URL::fromString(s_urls[data[0] % std::size(s_urls)]);
    std::string field(reinterpret_cast<const char*>(data + 1), size - 1);
    HTTPCookie::parseCookieDate(field);

    std::vector<HTTPCookiePtr> cookies = HTTPCookie::cookiesWithResponseHeaderFields(
        Foundation::Dictionary{{"Set-Cookie", Value(field)}}, url);
    std::string host = *url.host();
    for (char& c : host)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const HTTPCookiePtr& cookie : cookies)
        checkCookie(*cookie, host);
    HTTPCookie::requestHeaderFieldsWithCookies(cookies);

    Foundation::HTTPCookieStorage storage;
    storage.setCookies(cookies, url, std::nullopt);
    HTTPCookie::requestHeaderFieldsWithCookies(storage.cookiesForURL(url));
    return 0;
}
