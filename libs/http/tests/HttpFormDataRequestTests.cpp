#include "libs/http/HttpFormDataRequest.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "testing/HttpServer.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Foundation::Data;
using Foundation::Value;

namespace {

class HttpFormDataRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.on("*", "/form",
                  [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.setBody("ok"); });
        ASSERT_TRUE(server.start());
    }

    std::shared_ptr<HttpFormDataRequest> form()
    {
        return HttpFormDataRequest::requestWithURL(Foundation::URL::fromString(server.url("/form")));
    }

    // Sends the request and answers what the server received.
    Testing::HttpRequest send(const std::shared_ptr<HttpFormDataRequest>& request)
    {
        server.clearRequests();
        request->startSynchronous();
        EXPECT_EQ(request->error(), nullptr) << request->error()->localizedDescription();
        EXPECT_EQ(server.requestCount(), 1u);
        auto received = server.lastRequest();
        return received ? *received : Testing::HttpRequest{};
    }

    static std::string boundaryOf(const Testing::HttpRequest& received)
    {
        const std::string contentType = received.header("Content-Type");
        const std::string marker = "; boundary=";
        auto at = contentType.find(marker);
        return at == std::string::npos ? std::string() : contentType.substr(at + marker.size());
    }

    std::string writeFile(const std::string& name, const std::string& contents)
    {
        if (filesDir.empty())
            filesDir = Testing::TestEnvironment::makeTempDir("files");
        std::string path = filesDir + "/" + name;
        Foundation::FileManager::defaultManager().createFileAtPath(path, Data::fromString(contents));
        return path;
    }

    Testing::HttpServer server;
    std::string filesDir;
};

TEST_F(HttpFormDataRequestTest, URLEncodedBodyEscapesEveryReservedCharacter)
{
    struct Field {
        Value value;
        std::string key;
        std::string sent;
    };
    const std::vector<Field> fields = {
        {"1", "a", "a=1"},
        {"x y", "b", "b=x%20y"},
        {"Сериал", "название",
         "%D0%BD%D0%B0%D0%B7%D0%B2%D0%B0%D0%BD%D0%B8%D0%B5=%D0%A1%D0%B5%D1%80%D0%B8%D0%B0%D0%BB"},
        {":/?#[]@!$ &'()*+,;=\"<>%{}|\\^~`", "reserved",
         "reserved=%3A%2F%3F%23%5B%5D%40%21%24%20%26%27%28%29%2A%2B%2C%3B%3D%22%3C%3E%25%7B%7D%7C%5C%5E%7E%"
         "60"},
        {"-._AZaz09", "kept", "kept=-._AZaz09"},
        {"line\r\nnext\t", "ctl", "ctl=line%0D%0Anext%09"},
        {42, "number", "number=42"},
        {"", "empty", "empty="},
    };
    auto request = form();
    std::string expected;
    for (const Field& f : fields) {
        request->addPostValue(f.value, f.key);
        expected += (expected.empty() ? "" : "&") + f.sent;
    }
    request->addPostValue("ignored", std::nullopt);

    Testing::HttpRequest received = send(request);
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(received.body, expected);
    EXPECT_EQ(received.header("Content-Length"), std::to_string(expected.size()));
}

TEST_F(HttpFormDataRequestTest, SetPostValueReplacesEveryValueOfTheKey)
{
    auto request = form();
    request->addPostValue("1", "q");
    request->addPostValue("x", "other");
    request->addPostValue("also 1", "q");
    request->setPostValue("2", "q");
    request->addPostValue("3", "q"); // add keeps earlier values of the key
    EXPECT_EQ(send(request).body, "other=x&q=2&q=3");
}

TEST_F(HttpFormDataRequestTest, OtherEncodingsConvertTextAndEscapes)
{
    auto request = form();
    request->setStringEncoding(HttpWindowsCP1251StringEncoding);
    request->addPostValue("Сериал", "q");
    request->addPostValue("日本", "lost"); // not in the code page: an empty text
    Testing::HttpRequest received = send(request);
    EXPECT_EQ(received.header("Content-Type"), "application/x-www-form-urlencoded; charset=windows-1251");
    EXPECT_EQ(received.body, "q=%D1%E5%F0%E8%E0%EB&lost=");
}

TEST_F(HttpFormDataRequestTest, MethodFollowsWhetherTheFormHasFields)
{
    struct Case {
        std::string method;
        bool field;
        std::string sentMethod;
        std::string body;
    };
    const Case cases[] = {
        {"", false, "POST", ""}, // the default
        {"GET", false, "GET", ""},     {"HEAD", false, "HEAD", ""},     {"GET", true, "POST", "k=v"},
        {"HEAD", true, "POST", "k=v"}, {"DELETE", true, "POST", "k=v"}, {"PUT", true, "PUT", "k=v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + (c.field ? " with a field" : ""));
        auto request = form();
        if (!c.method.empty())
            request->setRequestMethod(c.method);
        if (c.field)
            request->setPostValue("v", "k");
        Testing::HttpRequest received = send(request);
        EXPECT_EQ(received.method, c.sentMethod);
        EXPECT_EQ(received.body, c.body);
        EXPECT_EQ(request->requestMethod(), c.sentMethod);
    }
}

TEST_F(HttpFormDataRequestTest, MultipartWithOneValueHasNoItemSeparator)
{
    auto request = form();
    request->setPostFormat(HttpPostFormatMultipart);
    request->addPostValue("Значение 1", "a");
    Testing::HttpRequest received = send(request);
    const std::string boundary = boundaryOf(received);
    ASSERT_EQ(boundary.rfind("0xKhTmLbOuNdArY-", 0), 0u) << received.header("Content-Type");
    EXPECT_EQ(received.header("Content-Type"), "multipart/form-data; charset=utf-8; boundary=" + boundary);
    EXPECT_EQ(received.body, "--" + boundary +
                                 "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nЗначение 1\r\n--" +
                                 boundary + "--\r\n");
}

TEST_F(HttpFormDataRequestTest, MultipartCarriesValuesFilesAndDataParts)
{
    const std::string text = writeFile("notes.txt", "plain text\n");
    const std::string image = writeFile("cover.jpg", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10));
    const std::string unknown = writeFile("blob.zzqx", "??");
    std::string big(600000, '\0'); // more than one 256 KiB copy
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 % 251);
    const std::string bigFile = writeFile("big.bin", big);

    auto request = form();
    request->addPostValue("v1", "first");
    request->addPostValue("v2", "second");
    request->addFile(text, "doc");
    request->addFile(image, "Обложка.jpg", std::nullopt, "image");
    request->addFile(unknown, "other");
    request->addFile(bigFile, std::nullopt, "application/x-custom", "big");
    request->addData(Data::fromString(std::string("\x01\x02\0\x03", 4)), "raw");
    request->addData(Data::fromString("{}"), "named.json", "application/json", "json");
    Testing::HttpRequest received = send(request);
    EXPECT_EQ(request->postFormat(), HttpPostFormatMultipart); // files force multipart
    EXPECT_TRUE(request->shouldStreamPostDataFromDisk());

    const std::string b = boundaryOf(received);
    auto part = [&](const std::string& name, const std::string& file, const std::string& type,
                    const std::string& content) {
        return "Content-Disposition: form-data; name=\"" + name + "\"; filename=\"" + file +
               "\"\r\nContent-Type: " + type + "\r\n\r\n" + content;
    };
    const std::string separator = "\r\n--" + b + "\r\n";
    const std::string expected =
        "--" + b + "\r\n" + "Content-Disposition: form-data; name=\"first\"\r\n\r\nv1" + separator +
        "Content-Disposition: form-data; name=\"second\"\r\n\r\nv2" + separator +
        part("doc", "notes.txt", "text/plain", "plain text\n") + separator +
        part("image", "Обложка.jpg", "image/jpeg", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10)) +
        separator + part("other", "blob.zzqx", "application/octet-stream", "??") + separator +
        part("big", "big.bin", "application/x-custom", big) + separator +
        part("raw", "file", "application/octet-stream", std::string("\x01\x02\0\x03", 4)) + separator +
        part("json", "named.json", "application/json", "{}") + "\r\n--" + b + "--\r\n";
    EXPECT_EQ(received.body.size(), expected.size());
    EXPECT_TRUE(received.body == expected);
}

TEST_F(HttpFormDataRequestTest, DataPartTurnsAURLEncodedFormIntoMultipart)
{
    auto request = form();
    request->addPostValue("1", "a");
    request->setData(Data::fromString("old"), "part");
    request->setData(Data::fromString("new"), "part");
    EXPECT_EQ(request->postFormat(), HttpPostFormatURLEncoded);
    Testing::HttpRequest received = send(request);
    EXPECT_EQ(request->postFormat(), HttpPostFormatMultipart);
    const std::string b = boundaryOf(received);
    EXPECT_EQ(received.body, "--" + b + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--" + b +
                                 "\r\nContent-Disposition: form-data; name=\"part\"; filename=\"file\"\r\n"
                                 "Content-Type: application/octet-stream\r\n\r\nnew\r\n--" +
                                 b + "--\r\n");
}

TEST_F(HttpFormDataRequestTest, QuotesAndLineBreaksInNamesCannotAddHeadersOrParts)
{
    auto request = form();
    request->setPostFormat(HttpPostFormatMultipart);
    request->addPostValue("v", "a\"; filename=\"x\r\nX-Injected: 1");
    request->addData(Data::fromString("d"), "evil\".txt\r\n\r\n--", "application/octet-stream", "f\nk\r");
    Testing::HttpRequest received = send(request);
    const std::string b = boundaryOf(received);
    EXPECT_EQ(
        received.body,
        "--" + b +
            "\r\nContent-Disposition: form-data; name=\"a%22; filename=%22x%0D%0AX-Injected: 1\"\r\n\r\nv"
            "\r\n--" +
            b +
            "\r\nContent-Disposition: form-data; name=\"f%0Ak%0D\"; "
            "filename=\"evil%22.txt%0D%0A%0D%0A--\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\nd\r\n--" +
            b + "--\r\n");
}

TEST_F(HttpFormDataRequestTest, MissingFileFailsTheRequestAtOnce)
{
    const std::string folder = Testing::TestEnvironment::makeTempDir("a-folder");
    for (const std::string& path : {Testing::TestEnvironment::root() + "/absent.txt", folder}) {
        SCOPED_TRACE(path);
        auto request = form();
        bool failed = false;
        request->setFailedBlock([&] { failed = true; });
        request->addFile(path, "f");
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return failed; }));
        ASSERT_NE(request->error(), nullptr);
        EXPECT_EQ(request->error()->domain(), HttpRequestErrorDomain);
        EXPECT_EQ(request->error()->code(), HttpRequestCannotBuildRequestError);
        EXPECT_EQ(request->error()->localizedDescription(), "No file exists at " + path);
        ASSERT_TRUE(request->fileData());
        EXPECT_EQ(request->fileData()->size(), 1u); // kept all the same
        // Started anyway, it sends nothing.
        server.clearRequests();
        request->startSynchronous();
        EXPECT_EQ(server.requestCount(), 0u);
    }
}

TEST_F(HttpFormDataRequestTest, CopyKeepsTheForm)
{
    auto request = form();
    request->setRequestMethod("PUT");
    request->setStringEncoding(HttpWindowsCP1251StringEncoding);
    request->setPostFormat(HttpPostFormatMultipart);
    request->addPostValue("1", "a");
    request->addData(Data::fromString("x"), "d");
    auto copy = std::dynamic_pointer_cast<HttpFormDataRequest>(request->copyWithZone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->requestMethod(), "PUT");
    EXPECT_EQ(copy->stringEncoding(), uint32_t(HttpWindowsCP1251StringEncoding));
    EXPECT_EQ(copy->postFormat(), HttpPostFormatMultipart);
    EXPECT_EQ(copy->postData(), request->postData());
    EXPECT_EQ(copy->fileData(), request->fileData());
    // The lists are the copy's own.
    copy->setPostValue("2", "a");
    EXPECT_EQ((*request->postData())[0]["value"].stringValue(), "1");
}

} // namespace
