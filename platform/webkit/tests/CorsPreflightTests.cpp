// What a preflight's leave covers once remembered, and how many leaves are remembered: the parts a
// loopback server cannot show (the exchanges themselves are tested in the web view's requests).
#include "platform/webkit/detail/CorsPreflight.h"

#include "platform/network/MutableURLRequest.h"

#include "testing/ManualClock.h"

#include <gtest/gtest.h>

using namespace WebKit;

namespace CorsPreflightTesting {

const std::string Origin = "http://127.0.0.1:8080";

Foundation::URLRequestPtr request(const std::string& url, const std::string& method,
                                  const std::vector<std::pair<std::string, std::string>>& fields = {},
                                  bool cookies = false)
{
    auto made = Foundation::MutableURLRequest::create(Foundation::URL::fromString(url));
    made->setHTTPMethod(method);
    for (const auto& [name, value] : fields)
        made->setValue(value, name);
    made->setValue(Origin, "Origin");
    made->setHTTPShouldHandleCookies(cookies);
    return made;
}

LoadedResource answer(const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields)
{
    LoadedResource made;
    made.url = url;
    made.statusCode = 200;
    made.headerFields.set("Access-Control-Allow-Origin", Origin);
    made.headerFields.set("Access-Control-Allow-Credentials", "true");
    for (const auto& [name, value] : fields)
        made.headerFields.set(name, value);
    return made;
}

// A leave covers the method and fields it allowed, for the address, the page's origin and the
// cookies it was given for; a wildcard not for a request with cookies, never Authorization.
TEST(CorsPreflight, ALeaveCoversWhatItAllowedOnly)
{
    Testing::ManualClock clock;
    const std::string url = "http://127.0.0.1:9090/data";
    auto asked = request(url, "PUT", {{"X-A", "1"}});
    ASSERT_TRUE(CorsPreflight::isNeeded(*asked, Origin + "/page"));
    auto given =
        answer(url, {{"Access-Control-Allow-Methods", "PUT"}, {"Access-Control-Allow-Headers", "X-A"}});
    ASSERT_FALSE(CorsPreflight::refusal(given, *asked, Origin));
    CorsPreflight::remember(given, *asked, Origin);
    EXPECT_TRUE(CorsPreflight::isRemembered(*asked, Origin));
    EXPECT_TRUE(CorsPreflight::isRemembered(*request(url, "PUT", {{"x-a", "2"}}), Origin));
    EXPECT_TRUE(CorsPreflight::isRemembered(*request(url, "POST", {{"Content-Type", "text/plain"}}), Origin));
    EXPECT_FALSE(CorsPreflight::isRemembered(*request(url, "PUT", {{"X-A", "1"}, {"X-B", "1"}}), Origin));
    EXPECT_FALSE(CorsPreflight::isRemembered(*request(url, "DELETE"), Origin));
    EXPECT_FALSE(CorsPreflight::isRemembered(*request(url + "?2", "PUT"), Origin));
    EXPECT_FALSE(CorsPreflight::isRemembered(*request(url, "PUT", {}, true), Origin));
    EXPECT_FALSE(CorsPreflight::isRemembered(*asked, "http://127.0.0.1:8081"));

    auto wild = answer(url, {{"Access-Control-Allow-Methods", "*"}, {"Access-Control-Allow-Headers", "*"}});
    CorsPreflight::remember(wild, *asked, Origin);
    EXPECT_TRUE(CorsPreflight::isRemembered(*request(url, "PATCH", {{"X-Any", "1"}}), Origin));
    EXPECT_FALSE(CorsPreflight::isRemembered(*request(url, "PUT", {{"Authorization", "t"}}), Origin));
    auto withCookies = request(url, "PATCH", {}, true);
    CorsPreflight::remember(wild, *withCookies, Origin);
    EXPECT_FALSE(CorsPreflight::isRemembered(*withCookies, Origin));
}

// However many addresses a page asks about, so many leaves are remembered at most: the one that
// ends first goes.
TEST(CorsPreflight, SoManyLeavesAreRememberedAtMost)
{
    Testing::ManualClock clock;
    auto url = [](size_t n) { return "http://127.0.0.1:9090/data?" + std::to_string(n); };
    for (size_t n = 0; n <= CorsPreflight::RememberedLeaves; ++n) {
        // The first lasts longest; each later one a second less than the one before.
        auto maxAge = std::to_string(600 - n);
        CorsPreflight::remember(
            answer(url(n), {{"Access-Control-Allow-Methods", "PUT"}, {"Access-Control-Max-Age", maxAge}}),
            *request(url(n), "PUT"), Origin);
    }
    EXPECT_TRUE(CorsPreflight::isRemembered(*request(url(0), "PUT"), Origin));
    EXPECT_TRUE(CorsPreflight::isRemembered(*request(url(CorsPreflight::RememberedLeaves), "PUT"), Origin));
    EXPECT_FALSE(
        CorsPreflight::isRemembered(*request(url(CorsPreflight::RememberedLeaves - 1), "PUT"), Origin))
        << "the one ending first went";
}

} // namespace CorsPreflightTesting
