#include "platform/network/HTTPCookie.h"
#include "platform/network/HTTPCookieStorage.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using Foundation::Date;
using Foundation::Dictionary;
using Foundation::HTTPCookie;
using Foundation::HTTPCookiePtr;
using Foundation::HTTPCookieStorage;
using Foundation::URL;

namespace {

constexpr double Now = 1700000000.0;
constexpr double June9th2021 = 1623233894.0; // Wed, 09 Jun 2021 10:18:14 GMT

URL url(const char* text)
{
    return *URL::fromString(text);
}

std::vector<HTTPCookiePtr> parse(const char* urlText, const char* setCookie)
{
    return HTTPCookie::cookiesWithResponseHeaderFields(Dictionary{{"Set-Cookie", setCookie}}, url(urlText));
}

std::string names(const std::vector<HTTPCookiePtr>& cookies)
{
    std::string out;
    for (const auto& cookie : cookies)
        out += (out.empty() ? "" : ",") + cookie->name();
    return out;
}

struct Expected {
    std::string name, value, domain, path;
    std::optional<double> expires; // nothing: a session cookie
    bool secure = false;
    bool httpOnly = false;
};

struct ParseCase {
    const char* url;
    const char* header;
    std::vector<Expected> cookies;
};

TEST(HTTPCookieTest, ParsesSetCookieFields)
{
    Testing::ManualClock clock(Now);
    // clang-format off
    const ParseCase cases[] = {
        {"http://www.example.com/a/b/page.html", "sid=abc; Path=/; HttpOnly",
         {{"sid", "abc", "www.example.com", "/", {}, false, true}}},
        // Default paths: the URL path up to its last "/".
        {"http://www.example.com/a/b/page.html", "x=1", {{"x", "1", "www.example.com", "/a/b", {}}}},
        {"http://www.example.com/a/b/", "x=1", {{"x", "1", "www.example.com", "/a/b", {}}}},
        {"http://www.example.com/page", "x=1; Path=relative", {{"x", "1", "www.example.com", "/", {}}}},
        {"http://Www.Example.com", "x=1", {{"x", "1", "www.example.com", "/", {}}}},
        // Domain cookies get a leading dot; a foreign or partial-label domain drops the cookie.
        {"http://www.example.com/", "d=1; Domain=example.com; Secure",
         {{"d", "1", ".example.com", "/", {}, true}}},
        {"http://www.example.com/", "d=1; domain=.EXAMPLE.com", {{"d", "1", ".example.com", "/", {}}}},
        {"http://www.example.com/", "d=1; Domain=other.com", {}},
        {"http://www.example.com/", "d=1; Domain=ample.com", {}},
        {"http://www.example.com/", "d=1; Domain=com", {}},
        {"http://localhost:8080/", "d=1; Domain=localhost", {{"d", "1", "localhost", "/", {}}}},
        {"http://192.168.1.1/", "ip=1; Domain=192.168.1.1", {{"ip", "1", "192.168.1.1", "/", {}}}},
        {"http://192.168.1.1/", "ip=1; Domain=168.1.1", {}},
        // Folded fields: the comma of a date does not split, the one before "name=" does.
        {"http://example.com/", "a=1; Expires=Wed, 09 Jun 2021 10:18:14 GMT; Path=/, b=2; Max-Age=60, c=x,y",
         {{"a", "1", "example.com", "/", June9th2021},
          {"b", "2", "example.com", "/", Now + 60},
          {"c", "x,y", "example.com", "/", {}}}},
        {"http://example.com/", "old=1; expires=Wednesday, 09-Jun-21 10:18:14 GMT",
         {{"old", "1", "example.com", "/", June9th2021}}},
        // Max-Age wins over Expires in either order; a bad one is ignored.
        {"http://example.com/", "m=1; Max-Age=3600; Expires=Wed, 09 Jun 2021 10:18:14 GMT",
         {{"m", "1", "example.com", "/", Now + 3600}}},
        {"http://example.com/", "m=1; Expires=Wed, 09 Jun 2021 10:18:14 GMT; Max-Age=0",
         {{"m", "1", "example.com", "/", Now}}},
        {"http://example.com/", "m=1; Max-Age=soon", {{"m", "1", "example.com", "/", {}}}},
        {"http://example.com/", "m=1; Expires=never", {{"m", "1", "example.com", "/", {}}}},
        // No "=" or no name: not a cookie.
        {"http://example.com/", "novalue; Path=/", {}},
        {"http://example.com/", "=v", {}},
        {"http://example.com/", " spaced = value with blanks ; path=/x",
         {{"spaced", "value with blanks", "example.com", "/x", {}}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " " + c.header);
        std::vector<HTTPCookiePtr> cookies = parse(c.url, c.header);
        ASSERT_EQ(cookies.size(), c.cookies.size());
        for (size_t i = 0; i < cookies.size(); ++i) {
            const Expected& e = c.cookies[i];
            const HTTPCookie& cookie = *cookies[i];
            EXPECT_EQ(cookie.name(), e.name);
            EXPECT_EQ(cookie.value(), e.value);
            EXPECT_EQ(cookie.domain(), e.domain);
            EXPECT_EQ(cookie.path(), e.path);
            EXPECT_EQ(cookie.isSessionOnly(), !e.expires);
            if (e.expires) {
                EXPECT_EQ(cookie.expiresDate()->timeIntervalSince1970(), *e.expires);
            }
            EXPECT_EQ(cookie.isSecure(), e.secure);
            EXPECT_EQ(cookie.isHTTPOnly(), e.httpOnly);
        }
    }
}

TEST(HTTPCookieTest, SetCookieFieldIsFoundWhateverItsCase)
{
    auto cookies = HTTPCookie::cookiesWithResponseHeaderFields(
        Dictionary{{"set-cookie", "a=1"}, {"Content-Type", "text/html"}}, url("http://example.com/"));
    EXPECT_EQ(names(cookies), "a");
}

TEST(HTTPCookieTest, ReadsCookieDates)
{
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"Wed, 09 Jun 2021 10:18:14 GMT", June9th2021},  {"Wed Jun  9 10:18:14 2021", June9th2021},
        {"Sun, 06-Nov-94 08:49:37 GMT", 784111777.0},    {"09 Jun 2021 10:18:14", June9th2021},
        {"Wed, 31 Feb 2021 10:18:14 GMT", std::nullopt}, {"Wed, 09 Jun 2021 25:18:14 GMT", std::nullopt},
        {"Wed, 09 Jun 1600 10:18:14 GMT", std::nullopt}, {"tomorrow", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        std::optional<Date> date = HTTPCookie::parseCookieDate(text);
        ASSERT_EQ(date.has_value(), expected.has_value());
        if (expected) {
            EXPECT_EQ(date->timeIntervalSince1970(), *expected);
        }
    }
}

TEST(HTTPCookieTest, MadeFromPropertiesAndBack)
{
    Testing::ManualClock clock(Now);
    EXPECT_FALSE(HTTPCookie::cookieWithProperties(Dictionary{{"Value", "1"}, {"Domain", "example.com"}}));
    EXPECT_FALSE(HTTPCookie::cookieWithProperties(Dictionary{{"Name", "a"}, {"Domain", "example.com"}}));
    EXPECT_FALSE(HTTPCookie::cookieWithProperties(Dictionary{{"Name", "a"}, {"Value", "1"}}));

    auto fromOrigin = HTTPCookie::cookieWithProperties(
        Dictionary{{"Name", "a"}, {"Value", "1"}, {"OriginURL", "http://Host.example.com/x/y"}});
    ASSERT_TRUE(fromOrigin);
    EXPECT_EQ(fromOrigin->domain(), "host.example.com");
    EXPECT_EQ(fromOrigin->path(), "/");
    EXPECT_TRUE(fromOrigin->isSessionOnly());

    auto full = HTTPCookie::cookieWithProperties(Dictionary{{"Name", "b"},
                                                            {"Value", "2"},
                                                            {"Domain", ".example.com"},
                                                            {"Path", "/docs"},
                                                            {"Expires", Date(June9th2021)},
                                                            {"Secure", "TRUE"},
                                                            {"Version", "1"}});
    ASSERT_TRUE(full);
    EXPECT_EQ(full->expiresDate(), Date(June9th2021));
    EXPECT_TRUE(full->isSecure());
    EXPECT_EQ(full->version(), 1);
    auto again = HTTPCookie::cookieWithProperties(full->properties());
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isEqual(*full));

    auto maxAge = HTTPCookie::cookieWithProperties(Dictionary{{"Name", "c"},
                                                              {"Value", "3"},
                                                              {"Domain", "example.com"},
                                                              {"Expires", Date(June9th2021)},
                                                              {"Max-Age", "60"}});
    EXPECT_EQ(maxAge->expiresDate(), Date(Now + 60));
}

TEST(HTTPCookieTest, RequestHeaderJoinsCookiesInOrder)
{
    auto cookies = parse("http://example.com/", "a=1, b=2");
    EXPECT_EQ(HTTPCookie::requestHeaderFieldsWithCookies(cookies), (Dictionary{{"Cookie", "a=1; b=2"}}));
    EXPECT_TRUE(HTTPCookie::requestHeaderFieldsWithCookies({}).empty());
}

class HTTPCookieStorageTest : public ::testing::Test {
protected:
    void store(const char* urlText, const char* header)
    {
        m_storage.setCookies(parse(urlText, header), url(urlText), std::nullopt);
    }
    std::string namesFor(const char* urlText) { return names(m_storage.cookiesForURL(url(urlText))); }

    Testing::ManualClock m_clock{Now};
    HTTPCookieStorage m_storage;
};

TEST_F(HTTPCookieStorageTest, MatchesDomainPathSecurityAndExpiry)
{
    store("http://www.example.com/", "host=1");
    store("http://www.example.com/", "wide=1; Domain=example.com");
    store("http://www.example.com/docs/", "docs=1; Path=/docs");
    store("https://www.example.com/", "secure=1; Secure");
    store("http://www.example.com/", "brief=1; Max-Age=60");

    const std::pair<const char*, const char*> cases[] = {
        {"http://www.example.com/", "host,wide,brief"},
        {"https://www.example.com/docs/x", "docs,host,wide,secure,brief"},
        {"http://www.example.com/docs", "docs,host,wide,brief"},
        {"http://www.example.com/docsx", "host,wide,brief"},
        {"http://example.com/", "wide"},
        {"http://deep.www.example.com/", "wide"},
        {"http://other.com/", ""},
        {"http://notexample.com/", ""},
    };
    for (const auto& [target, expected] : cases) {
        SCOPED_TRACE(target);
        EXPECT_EQ(namesFor(target), expected);
    }

    m_clock.advance(60);
    EXPECT_EQ(namesFor("http://www.example.com/"), "host,wide");
    EXPECT_EQ(names(m_storage.cookies()), "host,wide,docs,secure");
}

TEST_F(HTTPCookieStorageTest, RefusesCookiesForOtherHosts)
{
    auto foreign =
        HTTPCookie::cookieWithProperties(Dictionary{{"Name", "f"}, {"Value", "1"}, {"Domain", ".other.com"}});
    auto sibling = HTTPCookie::cookieWithProperties(
        Dictionary{{"Name", "s"}, {"Value", "1"}, {"Domain", "a.example.com"}});
    auto parent = HTTPCookie::cookieWithProperties(
        Dictionary{{"Name", "p"}, {"Value", "1"}, {"Domain", ".example.com"}});
    m_storage.setCookies({foreign, sibling, parent}, url("http://www.example.com/"), std::nullopt);
    EXPECT_EQ(names(m_storage.cookies()), "p");
}

TEST_F(HTTPCookieStorageTest, ReplacesDeletesAndFollowsThePolicy)
{
    store("http://example.com/", "a=1, b=1");
    store("http://example.com/", "a=2");
    auto cookies = m_storage.cookiesForURL(url("http://example.com/"));
    ASSERT_EQ(names(cookies), "a,b");
    EXPECT_EQ(cookies[0]->value(), "2");

    store("http://example.com/", "b=gone; Max-Age=0");
    EXPECT_EQ(names(m_storage.cookies()), "a");
    m_storage.deleteCookie(parse("http://example.com/", "a=whatever").front());
    EXPECT_EQ(names(m_storage.cookies()), "");

    m_storage.setCookieAcceptPolicy(Foundation::HTTPCookieAcceptPolicy::Never);
    store("http://example.com/", "n=1");
    m_storage.setCookie(parse("http://example.com/", "n=1").front());
    EXPECT_EQ(names(m_storage.cookies()), "");

    m_storage.setCookieAcceptPolicy(Foundation::HTTPCookieAcceptPolicy::OnlyFromMainDocumentDomain);
    m_storage.setCookies(parse("http://ads.other.com/", "third=1"), url("http://ads.other.com/"),
                         url("http://www.example.com/"));
    m_storage.setCookies(parse("http://www.example.com/", "first=1"), url("http://www.example.com/"),
                         url("http://www.example.com/"));
    EXPECT_EQ(names(m_storage.cookies()), "first");

    m_storage.deleteAllCookies();
    EXPECT_TRUE(m_storage.cookies().empty());
}

} // namespace
