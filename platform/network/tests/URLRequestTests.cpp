#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"

#include <gtest/gtest.h>

using namespace Foundation;

namespace {

TEST(URLRequest, DefaultsAndMutability)
{
    auto request = URLRequest::requestWithURL(URL::fromString("http://h/a"));
    EXPECT_FALSE(request->isMutable());
    EXPECT_EQ(request->httpMethod(), "GET");
    EXPECT_EQ(request->timeoutInterval(), 60.0);
    EXPECT_EQ(request->cachePolicy(), URLRequestCachePolicy::UseProtocolCachePolicy);
    EXPECT_TRUE(request->httpShouldHandleCookies());

    auto changed = request->mutableCopy();
    EXPECT_TRUE(changed->isMutable());
    changed->setHTTPMethod("POST");
    changed->setHTTPBodyStream(InputStream::withData(Data::fromString("x")));
    changed->setHTTPBody(Data::fromString("y"));
    EXPECT_FALSE(changed->httpBodyStream());
    auto frozen = changed->copy();
    EXPECT_FALSE(frozen->isMutable());
    EXPECT_EQ(frozen->httpMethod(), "POST");
    EXPECT_EQ(request->httpMethod(), "GET");
}

TEST(URLRequest, HeaderFieldsIgnoreCaseAndAddedValuesJoinWithComma)
{
    auto request = MutableURLRequest::create(URL::fromString("http://h/"));
    request->setValue("text/html", "Accept");
    request->addValue("application/json", "ACCEPT");
    request->setValue("a", "X-One");
    request->setValue(std::nullopt, "x-one");
    EXPECT_EQ(request->valueForHTTPHeaderField("accept"), "text/html,application/json");
    EXPECT_FALSE(request->valueForHTTPHeaderField("X-One"));
    EXPECT_EQ(request->allHTTPHeaderFields().keys(), std::vector<std::string>{"Accept"});
}

TEST(HTTPURLResponse, ReadsTypeLengthAndFileNameFromTheHeader)
{
    HTTPURLResponse response(
        *URL::fromString("http://h/files/x.bin"), 200, "HTTP/1.1",
        Dictionary{{"Content-Type", Value("Text/HTML; charset=\"windows-1251\"")},
                   {"Content-Length", Value("1234")},
                   {"Content-Disposition", Value("attachment; filename=\"report.pdf\"")}});
    EXPECT_EQ(response.mimeType(), "text/html");
    EXPECT_EQ(response.textEncodingName(), "windows-1251");
    EXPECT_EQ(response.expectedContentLength(), 1234);
    EXPECT_EQ(response.suggestedFilename(), "report.pdf");
    EXPECT_EQ(response.valueForHTTPHeaderField("content-length"), "1234");

    HTTPURLResponse bare(*URL::fromString("http://h/"), 204, "HTTP/1.1", {});
    EXPECT_FALSE(bare.mimeType());
    EXPECT_EQ(bare.expectedContentLength(), URLResponseUnknownLength);
    EXPECT_EQ(bare.suggestedFilename(), "Unknown");
}

TEST(HTTPURLResponse, StatusTextsAreThePlatformsEnglishOnes)
{
    const std::pair<int, const char*> cases[] = {
        {200, "no error"}, {404, "not found"},    {302, "found"},       {503, "service unavailable"},
        {299, "success"},  {418, "client error"}, {599, "server error"}};
    for (const auto& [status, text] : cases)
        EXPECT_EQ(HTTPURLResponse::localizedStringForStatusCode(status), text) << status;
}

} // namespace
