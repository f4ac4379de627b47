// The rules a page's requests to other origins go by, case by case: which need a preflight (and so
// are never sent here), which answers the page may read, which of their fields it sees.
#include "platform/webkit/detail/CrossOrigin.h"

#include <gtest/gtest.h>

using namespace WebKit;

namespace CrossOriginTesting {

TEST(CrossOrigin, OriginsAsTheyAreNamedAndCompared)
{
    auto url = [](const char* text) { return *Foundation::URL::fromString(text); };
    EXPECT_EQ(CrossOrigin::serialize(url("HTTP://Ads.Test:80/a?b")), "http://ads.test");
    EXPECT_EQ(CrossOrigin::serialize(url("https://ads.test:8443/")), "https://ads.test:8443");
    EXPECT_EQ(CrossOrigin::serialize(url("file:///tmp/a.html")), "null");
    EXPECT_EQ(CrossOrigin::serialize(url("about:blank")), "null");
    EXPECT_TRUE(CrossOrigin::sameOrigin(url("http://ads.test/a"), url("http://ADS.test:80/b")));
    EXPECT_FALSE(CrossOrigin::sameOrigin(url("http://ads.test/"), url("https://ads.test/")));
    EXPECT_FALSE(CrossOrigin::sameOrigin(url("http://ads.test/"), url("http://ads.test:8080/")));
    EXPECT_FALSE(CrossOrigin::sameOrigin(url("data:text/plain,a"), url("data:text/plain,a")));
}

struct PreflightRow {
    const char* method;
    CrossOrigin::HeaderFields fields;
    bool needs;
};

TEST(CrossOrigin, WhatNeedsAPreflight)
{
    const PreflightRow rows[] = {
        {"GET", {}, false},
        {"HEAD", {}, false},
        {"POST", {{"Content-Type", "text/plain;charset=UTF-8"}}, false},
        {"POST", {{"content-type", "Application/X-WWW-Form-Urlencoded; charset=utf-8"}}, false},
        {"POST", {{"Content-Type", "multipart/form-data; boundary=x"}}, false},
        {"POST", {{"Content-Type", "application/json"}}, true},
        {"GET", {{"Accept", "application/json"}, {"Accept-Language", "ru-RU"}}, false},
        {"GET", {{"Accept", "a\"b"}}, true},
        {"GET", {{"Accept", std::string(129, 'a')}}, true},
        {"GET", {{"X-Requested-With", "XMLHttpRequest"}}, true},
        {"PUT", {}, true},
        {"DELETE", {}, true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CrossOrigin::needsPreflight(row.method, row.fields), row.needs)
            << row.method
            << (row.fields.empty() ? "" : " " + row.fields[0].first + ": " + row.fields[0].second);
}

struct ReadingRow {
    Foundation::Dictionary fields;
    bool credentials;
    bool allowed;
};

TEST(CrossOrigin, WhichAnswersThePageMayRead)
{
    const std::string origin = "http://127.0.0.1:8080";
    const ReadingRow rows[] = {
        {{}, false, false},
        {{{"Access-Control-Allow-Origin", "*"}}, false, true},
        {{{"access-control-allow-origin", " * "}}, false, true},
        {{{"Access-Control-Allow-Origin", "*"}}, true, false},
        {{{"Access-Control-Allow-Origin", origin}}, false, true},
        {{{"Access-Control-Allow-Origin", origin + "/"}}, false, false},
        {{{"Access-Control-Allow-Origin", "http://127.0.0.1:8081"}}, false, false},
        {{{"Access-Control-Allow-Origin", "null"}}, false, false},
        {{{"Access-Control-Allow-Origin", origin}}, true, false},
        {{{"Access-Control-Allow-Origin", origin}, {"Access-Control-Allow-Credentials", "true"}}, true, true},
        {{{"Access-Control-Allow-Origin", origin}, {"Access-Control-Allow-Credentials", "TRUE"}},
         true,
         false},
    };
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(CrossOrigin::allowsReading(rows[i].fields, origin, rows[i].credentials), rows[i].allowed)
            << "row " << i;
}

TEST(CrossOrigin, WhichFieldsThePageSees)
{
    Foundation::Dictionary fields{{"Content-Type", "text/plain"},
                                  {"X-Listed", "1"},
                                  {"X-Other", "2"},
                                  {"Set-Cookie", "a=1"},
                                  {"Access-Control-Expose-Headers", "x-listed , X-Missing"}};
    Foundation::Dictionary everything{{"Access-Control-Expose-Headers", "*"}};
    EXPECT_TRUE(CrossOrigin::isExposed("content-type", fields, true, false));
    EXPECT_TRUE(CrossOrigin::isExposed("X-LISTED", fields, true, false));
    EXPECT_FALSE(CrossOrigin::isExposed("X-Other", fields, true, false));
    EXPECT_TRUE(CrossOrigin::isExposed("X-Other", fields, false, false)) << "the page's own origin";
    EXPECT_FALSE(CrossOrigin::isExposed("set-cookie", fields, false, false)) << "never";
    EXPECT_TRUE(CrossOrigin::isExposed("X-Other", everything, true, false));
    EXPECT_FALSE(CrossOrigin::isExposed("X-Other", everything, true, true))
        << "\"*\" is no name with credentials";
}

} // namespace CrossOriginTesting
