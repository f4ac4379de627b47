// A request whose body is an HTML form: named values and files, sent URL-encoded
// ("application/x-www-form-urlencoded", the default) or as multipart form data, which a
// form with files always becomes. Texts are written in `stringEncoding` (UTF-8 unless set).
// It is a "POST" by default; a form without fields sends no body and keeps whatever method
// its owner set ("GET", "HEAD"), while one with fields turns "GET", "DELETE" and "HEAD" into
// "POST" when the body is built.
//
//     auto form = HttpFormDataRequest::requestWithURL(url);
//     form->setPostValue("Сериал", "q");
//     form->addFile("/path/cover.jpg", "cover");    // multipart from now on
//     form->startAsynchronous();
//
// Values are kept in `postData` as {"key", "value"} dictionaries and files in `fileData`
// as {"key", "fileName", "contentType", "data"}, where "data" is a file path (read when the
// body is built) or the bytes themselves.
#pragma once

#include "libs/http/HttpRequest.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

enum HttpPostFormat : int {
    HttpPostFormatMultipart = 0,
    HttpPostFormatURLEncoded = 1,
};

class HttpFormDataRequest
    : public Foundation::Named<HttpFormDataRequest, "HttpFormDataRequest", HttpRequest> {
public:
    explicit HttpFormDataRequest(std::optional<Foundation::URL> url);
    static std::shared_ptr<HttpFormDataRequest> requestWithURL(std::optional<Foundation::URL> url);

    // Appends the value's text under the key (several values of one key keep their order);
    // nothing without a key.
    void addPostValue(const Foundation::Value& value, const std::optional<std::string>& key);
    // Replaces every value of the key.
    void setPostValue(const Foundation::Value& value, const std::optional<std::string>& key);

    // A file read when the body is built. Without a file name the path's last component is
    // sent, without a content type the one its extension gives. A path with no file (or a
    // folder) fails the request at once with code 6; the entry is added all the same.
    void addFile(const std::string& filePath, const std::string& key);
    void addFile(const std::string& filePath, const std::optional<std::string>& fileName,
                 const std::optional<std::string>& contentType, const std::string& key);
    // Bytes sent as a file part: named "file" unless told, "application/octet-stream" unless told.
    void addData(const Foundation::Data& data, const std::string& key);
    void addData(const Foundation::Data& data, const std::string& fileName,
                 const std::optional<std::string>& contentType, const std::string& key);
    // The same, replacing every file part of the key.
    void setFile(const std::string& filePath, const std::string& key);
    void setFile(const std::string& filePath, const std::optional<std::string>& fileName,
                 const std::optional<std::string>& contentType, const std::string& key);
    void setData(const Foundation::Data& data, const std::string& key);
    void setData(const Foundation::Data& data, const std::string& fileName,
                 const std::optional<std::string>& contentType, const std::string& key);

    // Writes the form (once) and then fixes the body as every request does.
    void buildPostBody() override;
    void buildURLEncodedPostBody();
    void buildMultipartFormDataPostBody();
    // The text in `stringEncoding`, appended to the body; a text that cannot be converted
    // adds nothing.
    void appendPostString(const std::string& string);
    // Percent-escapes the text's bytes in `stringEncoding`, reserved characters included (a
    // space is "%20"); an empty text when it cannot be converted.
    std::string encodeURL(const std::string& string) const;

    std::optional<Foundation::Array> postData() const;
    void setPostData(std::optional<Foundation::Array> postData);
    std::optional<Foundation::Array> fileData() const;
    void setFileData(std::optional<Foundation::Array> fileData);
    int postFormat() const { return m_postFormat.load(); }
    void setPostFormat(int format) { m_postFormat.store(format); }
    uint32_t stringEncoding() const { return m_stringEncoding.load(); }
    void setStringEncoding(uint32_t encoding) { m_stringEncoding.store(encoding); }

    std::shared_ptr<HttpRequest> copyWithZone() const override;

protected:
    std::shared_ptr<HttpRequest> requestOfSameClass(std::optional<Foundation::URL> url) const override;

private:
    void addFileEntry(Foundation::Value data, const std::string& fileName,
                      const std::optional<std::string>& contentType, const std::string& key);
    void removeFileEntries(const std::string& key);
    std::optional<std::string> charsetName() const;

    mutable std::mutex m_formMutex;
    std::optional<Foundation::Array> m_postData;
    std::optional<Foundation::Array> m_fileData;
    std::atomic<int> m_postFormat{HttpPostFormatURLEncoded};
    std::atomic<uint32_t> m_stringEncoding{HttpUTF8StringEncoding};
};
