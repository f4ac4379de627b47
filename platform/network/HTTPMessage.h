// An HTTP message, request or response, as the network layer passes them: a request has a
// method, a URL and a version; a response a status code and status line; both have header
// fields (looked up without regard to case, set one by one, repeated fields joined with
// ", ") and an optional body. A response message can also be built from raw bytes as they
// arrive (appendBytes) until its header is complete.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CFNetwork {

inline constexpr const char* HTTPVersion1_0 = "HTTP/1.0";
inline constexpr const char* HTTPVersion1_1 = "HTTP/1.1";

class HTTPMessage : public Foundation::Named<HTTPMessage, "CFHTTPMessage"> {
public:
    static std::shared_ptr<HTTPMessage> createRequest(std::string method, Foundation::URL url,
                                                      std::string version = HTTPVersion1_1);
    static std::shared_ptr<HTTPMessage> createResponse(int statusCode, std::string statusDescription,
                                                       std::string version = HTTPVersion1_1);
    // An empty message that is filled by appendBytes (a response, or a request when asked).
    static std::shared_ptr<HTTPMessage> createEmpty(bool isRequest);

    bool isRequest() const { return m_isRequest; }
    std::string version() const;
    std::string requestMethod() const;
    std::optional<Foundation::URL> requestURL() const;
    void setRequestURL(Foundation::URL url);
    int statusCode() const;
    // "HTTP/1.1 200 OK"
    std::string responseStatusLine() const;

    std::optional<std::string> headerFieldValue(std::string_view name) const;
    // Replaces the field (keeping the case of the name it was first set with); a null
    // value removes it.
    void setHeaderFieldValue(std::string_view name, std::optional<std::string> value);
    // Adds to a field, joining with ", " as repeated fields are joined.
    void appendHeaderFieldValue(std::string_view name, std::string_view value);
    // Every field, names as they were given, in order.
    Foundation::Dictionary allHeaderFields() const;
    std::vector<std::pair<std::string, std::string>> headerFields() const;
    // Calls `visit` with every field in order, without copying them, holding the message's
    // lock: `visit` must not call back into the message.
    void forEachHeaderField(const std::function<void(const std::string&, const std::string&)>& visit) const;

    Foundation::Data body() const;
    void setBody(Foundation::Data body);

    // Feeds raw bytes of a message; bytes after the header go to the body. False on bytes
    // that cannot be a message.
    bool appendBytes(const void* bytes, size_t length);
    bool isHeaderComplete() const;

    // The message as it goes on the wire: start line, fields, blank line, body.
    Foundation::Data serializedMessage() const;

    std::string description() const override;

    explicit HTTPMessage(bool isRequest);

private:
    bool parseHeaderLocked(std::string_view text);
    std::vector<std::pair<std::string, std::string>>::iterator findLocked(std::string_view name);
    void addFieldLocked(std::string name, std::string value);

    const bool m_isRequest;
    mutable std::mutex m_mutex;
    std::string m_version = HTTPVersion1_1;
    std::string m_method;
    std::optional<Foundation::URL> m_url;
    int m_statusCode = 0;
    std::string m_statusLine;
    std::vector<std::pair<std::string, std::string>> m_fields;
    static constexpr size_t TypicalFieldCount = 8;
    Foundation::Data m_body;
    bool m_headerComplete = false;
    std::string m_pending;
};

// Whether `c` may stand in an HTTP token (a method, a header field's name, an authentication
// scheme): a visible ASCII character that is none of HTTP's separators.
bool isTokenChar(char c);
// Whether `text` is a token: one or more such characters.
bool isToken(std::string_view text);

} // namespace CFNetwork
