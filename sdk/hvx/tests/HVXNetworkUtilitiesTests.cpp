#include "sdk/hvx/support/HVXNetworkUtilities.h"
#include "sdk/hvx/support/HVXPrivateUtilities.h"

#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

using namespace Foundation;

namespace {

std::string appended(const Dictionary& parameters, const char* url)
{
    auto result = HVXNetworkUtilities::appendQueryParameters(parameters, URL::fromString(url));
    return result ? result->absoluteString() : "(none)";
}

TEST(HVXNetworkUtilitiesTest, AppendsQueryParametersBeforeTheAdurlTail)
{
    EXPECT_EQ(appended({{"unique", 12345}}, "https://a.example/p"), "https://a.example/p?unique=12345");
    EXPECT_EQ(appended({{"unique", 12345}}, "https://a.example/p?x=1"),
              "https://a.example/p?x=1&unique=12345");
    EXPECT_EQ(appended({{"k", 1}, {"e", ""}}, "https://a.example/c?x=1&adurl=https://t.example/?a=b"),
              "https://a.example/c?x=1&k=1&e&adurl=https://t.example/?a=b");
    EXPECT_EQ(appended({{"q", "a b&c=/"}}, "https://a.example/"), "https://a.example/?q=a%20b%26c%3D%2F");
    EXPECT_EQ(
        HVXNetworkUtilities::appendQueryKey("sig", std::nullopt, URL::fromString("https://a.example/?x"))
            ->absoluteString(),
        "https://a.example/?x&sig");
    EXPECT_FALSE(HVXNetworkUtilities::appendQueryParameters({{"a", 1}}, std::nullopt));
}

TEST(HVXNetworkUtilitiesTest, ReadsQueryStringsAndParameters)
{
    EXPECT_EQ(HVXNetworkUtilities::dictionaryFromQueryString("a=1&b=2;c=3", false),
              (Dictionary{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
    EXPECT_EQ(HVXNetworkUtilities::dictionaryFromQueryString("url=x%3Dy&&;p=a+b", false),
              (Dictionary{{"url", "x=y"}, {"p", "a+b"}}));
    EXPECT_EQ(HVXNetworkUtilities::dictionaryFromQueryString("url=x=y&k&v=", false), (Dictionary{{"v", ""}}));
    EXPECT_EQ(HVXNetworkUtilities::dictionaryFromQueryString("A=1&a=2", true), (Dictionary{{"a", "2"}}));
    EXPECT_EQ(HVXNetworkUtilities::dictionaryFromQueryString(std::nullopt, false), Dictionary());

    auto url = *URL::fromString("https://a.example/p?ai=x%20y&Ai=2&k&ai=3");
    EXPECT_EQ(HVXNetworkUtilities::parameterValueForKey("ai", url), "x%20y");
    EXPECT_EQ(HVXNetworkUtilities::parameterValueForKey("k", url), std::nullopt);
    EXPECT_EQ(HVXNetworkUtilities::parameterValueForKey("ai", *URL::fromString("https://a.example/")),
              std::nullopt);

    EXPECT_EQ(HVXNetworkUtilities::urlStringWithoutHashFragment("a#b#c"), "a#b");
    EXPECT_EQ(HVXNetworkUtilities::getImpressionTicketFromUrlPath("/a/b/c"), "b/c");
    EXPECT_EQ(HVXNetworkUtilities::getImpressionTicketFromUrlPath("/a/b"), std::nullopt);
    auto urls =
        HVXNetworkUtilities::createArrayOfURLsfromHeader("https://t.example/1  https://t.example/2\n");
    ASSERT_TRUE(urls);
    EXPECT_EQ(urls->size(), 2u);
    EXPECT_FALSE(HVXNetworkUtilities::createArrayOfURLsfromHeader(""));
}

TEST(HVXNetworkUtilitiesTest, ExpiryFromCachingHeaders)
{
    Clock::installManual(1700000000.0); // device clock far from the server's "Date"
    const char* noon = "Sun, 06 Nov 1994 12:00:00 GMT";
    double noonSeconds = HVXNetworkUtilities::dateFromHttpDateString(noon)->timeIntervalSince1970();
    struct Case {
        const char* name;
        Dictionary headers;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"max-age=0", {{"Date", noon}, {"Cache-Control", "max-age=0"}}, std::nullopt},
        {"max-age=60", {{"Date", noon}, {"Cache-Control", "public, max-age=60"}}, noonSeconds + 60},
        {"no-store wins", {{"Date", noon}, {"Cache-Control", "no-store, max-age=60"}}, std::nullopt},
        {"pragma", {{"Pragma", "no-cache"}, {"Cache-Control", "max-age=60"}}, std::nullopt},
        {"expires equals date", {{"Date", noon}, {"Expires", noon}}, std::nullopt},
        {"expires an hour on",
         {{"Date", noon}, {"Expires", "Sun, 06 Nov 1994 13:00:00 GMT"}},
         1700000000.0 + 3600},
        {"unreadable max-age falls to expires",
         {{"Cache-Control", "max-age=x"}, {"Expires", noon}},
         std::nullopt},
        {"no date: now", {{"Cache-Control", "max-age=5"}}, 1700000005.0},
        {"unreadable date", {{"Date", "yesterday"}, {"Cache-Control", "max-age=60"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        auto expiry = HVXNetworkUtilities::expirationDateFromHeaders(c.headers);
        EXPECT_EQ(expiry ? std::optional<double>(expiry->timeIntervalSince1970()) : std::nullopt, c.expected)
            << c.name;
    }
    for (const char* form : {"Sunday, 06-Nov-94 12:00:00 GMT", "Sun Nov 6 12:00:00 1994"})
        EXPECT_EQ(HVXNetworkUtilities::dateFromHttpDateString(form)->timeIntervalSince1970(), noonSeconds)
            << form;
    Clock::uninstallManual();
}

TEST(HVXNetworkUtilitiesTest, UserAgentKeepsTheLastRealText)
{
    HVXNetworkUtilities::setUserAgentString("Agent/1");
    HVXNetworkUtilities::setUserAgentString("");
    HVXNetworkUtilities::setUserAgentString(std::nullopt);
    EXPECT_EQ(HVXNetworkUtilities::userAgentString(), "Agent/1");
}

TEST(HVXPrivateUtilitiesTest, KeepsTheFirstCompanionUntilRemoved)
{
    int key = 0;
    auto first = std::make_shared<Object>();
    HVXPrivateUtilities::setPrivateObject(first, &key);
    HVXPrivateUtilities::setPrivateObject(std::make_shared<Object>(), &key);
    EXPECT_EQ(HVXPrivateUtilities::privateObjectForKey(&key), first);
    std::weak_ptr<Object> watch = first;
    first.reset();
    EXPECT_FALSE(watch.expired()); // the table keeps the companion
    auto removed = HVXPrivateUtilities::removePrivateObjectForKey(&key);
    EXPECT_FALSE(HVXPrivateUtilities::privateObjectForKey(&key));
    removed.reset();
    EXPECT_TRUE(watch.expired());
}

} // namespace
