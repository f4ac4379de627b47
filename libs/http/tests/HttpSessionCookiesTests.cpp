// The session's cookies: the same cookie replaces the kept one, and a new list takes the old
// list's cookies out of the shared cookie storage.
#include "libs/http/HttpRequest.h"
#include "platform/network/HTTPCookie.h"
#include "platform/network/HTTPCookieStorage.h"

#include <gtest/gtest.h>

using namespace Foundation;

namespace {

HTTPCookiePtr cookie(const std::string& name, const std::string& value, const std::string& domain)
{
    return HTTPCookie::cookieWithProperties(Dictionary{{HTTPCookieName, Value(name)},
                                                       {HTTPCookieValue, Value(value)},
                                                       {HTTPCookieDomain, Value(domain)},
                                                       {HTTPCookiePath, Value("/")}});
}

} // namespace

TEST(HttpSessionCookiesTest, TheSameCookieReplacesTheKeptOneAndANewListDeletesTheOld)
{
    EXPECT_TRUE(HttpRequest::sessionCookies().empty());
    HttpRequest::addSessionCookie(cookie("id", "1", "127.0.0.1"));
    HttpRequest::addSessionCookie(cookie("other", "x", "127.0.0.1"));
    HttpRequest::addSessionCookie(cookie("ID", "2", "127.0.0.1"));
    HttpRequest::addSessionCookie(cookie("id", "3", "127.0.0.1"));
    HttpRequest::addSessionCookie(nullptr);
    auto kept = HttpRequest::sessionCookies();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0]->name(), "other");
    EXPECT_EQ(kept[1]->name(), "ID");
    EXPECT_EQ(kept[2]->value(), "3");

    auto& storage = HTTPCookieStorage::sharedHTTPCookieStorage();
    for (const auto& c : kept)
        storage.setCookie(c);
    auto stranger = cookie("stranger", "s", "127.0.0.1");
    storage.setCookie(stranger);
    HttpRequest::setSessionCookies({stranger});
    ASSERT_EQ(storage.cookies().size(), 1u);
    EXPECT_EQ(storage.cookies()[0]->name(), "stranger");
    ASSERT_EQ(HttpRequest::sessionCookies().size(), 1u);
}
