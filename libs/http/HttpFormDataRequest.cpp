#include "libs/http/HttpFormDataRequest.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/String.h"
#include "platform/foundation/UUID.h"

#include <algorithm>

using Foundation::Array;
using Foundation::Data;
using Foundation::Dictionary;
using Foundation::Value;

namespace {

// Besides what is never legal in a URL, every character with a meaning in a query or a
// form is escaped, so a value cannot end its field or add one.
constexpr std::string_view kEscapedInForms = ":/?#[]@!$ &'()*+,;=\"<>%{}|\\^~`";

constexpr const char* kDefaultContentType = "application/octet-stream";

// A part's name or file name sits between double quotes on a header line of the body: a
// quote would end it early and a line break would start a header (or a part) of the
// caller's choosing. They are escaped the way browsers write form data.
std::string escapeQuotedHeaderText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '"':
            out += "%22";
            break;
        case '\r':
            out += "%0D";
            break;
        case '\n':
            out += "%0A";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

HttpFormDataRequest::HttpFormDataRequest(std::optional<Foundation::URL> url) : Named(std::move(url))
{
    setPostFormat(HttpPostFormatURLEncoded);
    setStringEncoding(HttpUTF8StringEncoding);
    setRequestMethod("POST");
}

std::shared_ptr<HttpFormDataRequest> HttpFormDataRequest::requestWithURL(std::optional<Foundation::URL> url)
{
    return std::make_shared<HttpFormDataRequest>(std::move(url));
}

std::shared_ptr<HttpRequest> HttpFormDataRequest::requestOfSameClass(std::optional<Foundation::URL> url) const
{
    return std::make_shared<HttpFormDataRequest>(std::move(url));
}

// ---- Fields ----

void HttpFormDataRequest::addPostValue(const Value& value, const std::optional<std::string>& key)
{
    if (!key)
        return;
    std::lock_guard lock(m_formMutex);
    if (!m_postData)
        m_postData.emplace();
    m_postData->push_back(Dictionary{{"key", *key}, {"value", value.description()}});
}

void HttpFormDataRequest::setPostValue(const Value& value, const std::optional<std::string>& key)
{
    {
        std::lock_guard lock(m_formMutex);
        if (m_postData && key)
            std::erase_if(*m_postData,
                          [&](const Value& entry) { return entry["key"].stringValue() == *key; });
    }
    addPostValue(value, key);
}

void HttpFormDataRequest::addFile(const std::string& filePath, const std::string& key)
{
    addFile(filePath, std::nullopt, std::nullopt, key);
}

void HttpFormDataRequest::addFile(const std::string& filePath, const std::optional<std::string>& fileName,
                                  const std::optional<std::string>& contentType, const std::string& key)
{
    bool isDirectory = false;
    if (!Foundation::FileManager::defaultManager().fileExistsAtPath(filePath, isDirectory) || isDirectory)
        failWithError(
            Foundation::Error::withDescription(HttpRequestErrorDomain, HttpRequestCannotBuildRequestError,
                                               Foundation::format("No file exists at %@", filePath)));
    std::optional<std::string> type =
        contentType ? contentType : HttpRequest::mimeTypeForFileAtPath(filePath);
    addFileEntry(Value(filePath), fileName ? *fileName : Foundation::lastPathComponent(filePath), type, key);
}

void HttpFormDataRequest::addData(const Data& data, const std::string& key)
{
    addData(data, "file", std::nullopt, key);
}

void HttpFormDataRequest::addData(const Data& data, const std::string& fileName,
                                  const std::optional<std::string>& contentType, const std::string& key)
{
    addFileEntry(Value(data), fileName, contentType, key);
}

void HttpFormDataRequest::addFileEntry(Value data, const std::string& fileName,
                                       const std::optional<std::string>& contentType, const std::string& key)
{
    std::lock_guard lock(m_formMutex);
    if (!m_fileData)
        m_fileData.emplace();
    m_fileData->push_back(Dictionary{{"key", key},
                                     {"fileName", fileName},
                                     {"contentType", contentType ? *contentType : kDefaultContentType},
                                     {"data", std::move(data)}});
}

void HttpFormDataRequest::removeFileEntries(const std::string& key)
{
    std::lock_guard lock(m_formMutex);
    if (m_fileData)
        std::erase_if(*m_fileData, [&](const Value& entry) { return entry["key"].stringValue() == key; });
}

void HttpFormDataRequest::setFile(const std::string& filePath, const std::string& key)
{
    setFile(filePath, std::nullopt, std::nullopt, key);
}

void HttpFormDataRequest::setFile(const std::string& filePath, const std::optional<std::string>& fileName,
                                  const std::optional<std::string>& contentType, const std::string& key)
{
    removeFileEntries(key);
    addFile(filePath, fileName, contentType, key);
}

void HttpFormDataRequest::setData(const Data& data, const std::string& key)
{
    setData(data, "file", std::nullopt, key);
}

void HttpFormDataRequest::setData(const Data& data, const std::string& fileName,
                                  const std::optional<std::string>& contentType, const std::string& key)
{
    removeFileEntries(key);
    addData(data, fileName, contentType, key);
}

std::optional<Array> HttpFormDataRequest::postData() const
{
    std::lock_guard lock(m_formMutex);
    return m_postData;
}

void HttpFormDataRequest::setPostData(std::optional<Array> postData)
{
    std::lock_guard lock(m_formMutex);
    m_postData = std::move(postData);
}

std::optional<Array> HttpFormDataRequest::fileData() const
{
    std::lock_guard lock(m_formMutex);
    return m_fileData;
}

void HttpFormDataRequest::setFileData(std::optional<Array> fileData)
{
    std::lock_guard lock(m_formMutex);
    m_fileData = std::move(fileData);
}

// ---- Body ----

std::optional<std::string> HttpFormDataRequest::charsetName() const
{
    return HttpRequest::charsetNameForStringEncoding(stringEncoding());
}

void HttpFormDataRequest::buildPostBody()
{
    if (haveBuiltPostBody())
        return;
    std::optional<Array> values = postData();
    std::optional<Array> files = fileData();
    if (!values && !files) {
        HttpRequest::buildPostBody();
        return;
    }
    if (files && !files->empty())
        setShouldStreamPostDataFromDisk(true);
    if (postFormat() == HttpPostFormatURLEncoded)
        buildURLEncodedPostBody();
    else
        buildMultipartFormDataPostBody();
    HttpRequest::buildPostBody();
}

void HttpFormDataRequest::buildURLEncodedPostBody()
{
    std::optional<Array> files = fileData();
    if (files && !files->empty()) {
        setPostFormat(HttpPostFormatMultipart);
        buildMultipartFormDataPostBody();
        return;
    }
    std::optional<std::string> charset = charsetName();
    addRequestHeader("Content-Type", Foundation::format("application/x-www-form-urlencoded; charset=%@",
                                                        charset ? Value(*charset) : Value()));
    std::optional<Array> values = postData();
    if (!values)
        return;
    for (size_t i = 0; i < values->size(); ++i) {
        const Value& entry = (*values)[i];
        appendPostString(Foundation::format("%@=%@%@", encodeURL(entry["key"].stringValue()),
                                            encodeURL(entry["value"].stringValue()),
                                            i + 1 < values->size() ? "&" : ""));
    }
}

void HttpFormDataRequest::buildMultipartFormDataPostBody()
{
    const std::string boundary = "0xKhTmLbOuNdArY-" + Foundation::UUID::create().UUIDString();
    std::optional<std::string> charset = charsetName();
    addRequestHeader("Content-Type", Foundation::format("multipart/form-data; charset=%@; boundary=%@",
                                                        charset ? Value(*charset) : Value(), boundary));
    appendPostString(Foundation::format("--%@\r\n", boundary));
    const std::string endItemBoundary = Foundation::format("\r\n--%@\r\n", boundary);

    const Array values = postData().value_or(Array{});
    const Array files = fileData().value_or(Array{});
    for (size_t i = 0; i < values.size(); ++i) {
        const Value& entry = values[i];
        appendPostString(Foundation::format("Content-Disposition: form-data; name=\"%@\"\r\n\r\n",
                                            escapeQuotedHeaderText(entry["key"].stringValue())));
        appendPostString(entry["value"].stringValue());
        if (i + 1 < values.size() || !files.empty())
            appendPostString(endItemBoundary);
    }
    for (size_t i = 0; i < files.size(); ++i) {
        const Value& entry = files[i];
        appendPostString(
            Foundation::format("Content-Disposition: form-data; name=\"%@\"; filename=\"%@\"\r\n",
                               escapeQuotedHeaderText(entry["key"].stringValue()),
                               escapeQuotedHeaderText(entry["fileName"].stringValue())));
        appendPostString(Foundation::format("Content-Type: %@\r\n\r\n", entry["contentType"].stringValue()));
        const Value& content = entry["data"];
        if (content.isString())
            appendPostDataFromFile(content.string());
        else
            appendPostData(content.data());
        if (i + 1 < files.size())
            appendPostString(endItemBoundary);
    }
    appendPostString(Foundation::format("\r\n--%@--\r\n", boundary));
}

void HttpFormDataRequest::appendPostString(const std::string& string)
{
    std::optional<std::string> charset = charsetName();
    if (!charset)
        return;
    std::optional<std::string> bytes = Foundation::encodeCharset(string, *charset);
    if (bytes)
        appendPostData(Data::fromString(*bytes));
}

std::string HttpFormDataRequest::encodeURL(const std::string& string) const
{
    std::optional<std::string> charset = charsetName();
    if (!charset)
        return {};
    std::optional<std::string> bytes = Foundation::encodeCharset(string, *charset);
    if (!bytes)
        return {};
    return Foundation::percentEscapeURL(*bytes, {}, kEscapedInForms);
}

std::shared_ptr<HttpRequest> HttpFormDataRequest::copyWithZone() const
{
    std::shared_ptr<HttpRequest> copy = HttpRequest::copyWithZone();
    if (auto form = std::dynamic_pointer_cast<HttpFormDataRequest>(copy)) {
        form->setPostData(postData());
        form->setFileData(fileData());
        form->setPostFormat(postFormat());
        form->setStringEncoding(stringEncoding());
        form->setRequestMethod(requestMethod());
    }
    return copy;
}
