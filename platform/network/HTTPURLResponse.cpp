#include "platform/network/HTTPURLResponse.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/String.h"

#include <map>

namespace Foundation {

namespace {

const bool s_httpResponseDecoderRegistered = [] {
    KeyedUnarchiver::registerClass(
        HTTPURLResponse::staticClassName(), [](KeyedUnarchiver& coder) -> std::shared_ptr<Object> {
            Value urlText = coder.decodeObjectForKey("URL");
            auto url = urlText.isString() ? URL::fromString(urlText.string()) : std::nullopt;
            if (!url)
                return nullptr;
            Value headers = coder.decodeObjectForKey("allHeaderFields");
            Value version = coder.decodeObjectForKey("HTTPVersion");
            return std::make_shared<HTTPURLResponse>(
                *url, coder.decodeIntForKey("statusCode"), version.isString() ? version.string() : "HTTP/1.1",
                headers.isDictionary() ? headers.dictionary() : Dictionary(),
                coder.decodeInt64ForKey("expectedContentLength"));
        });
    return true;
}();

std::optional<std::string> headerIn(const Dictionary& fields, std::string_view name)
{
    for (const auto& [key, value] : fields)
        if (asciiCaseInsensitiveEqual(key, name) && value.isString())
            return value.string();
    return std::nullopt;
}

std::string unquoted(std::string_view text)
{
    std::string value = trim(text);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

// The value of `parameter` in a header of the form "token; name=value; ...".
std::optional<std::string> headerParameter(std::string_view header, std::string_view parameter)
{
    auto parts = componentsSeparatedByString(header, ";");
    for (size_t i = 1; i < parts.size(); ++i) {
        auto eq = parts[i].find('=');
        if (eq == std::string::npos)
            continue;
        if (asciiCaseInsensitiveEqual(trim(std::string_view(parts[i]).substr(0, eq)), parameter))
            return unquoted(std::string_view(parts[i]).substr(eq + 1));
    }
    return std::nullopt;
}

std::optional<std::string> mimeTypeOf(const Dictionary& fields)
{
    auto type = headerIn(fields, "Content-Type");
    if (!type)
        return std::nullopt;
    std::string mime = asciiLowercase(trim(std::string_view(*type).substr(0, type->find(';'))));
    return mime.empty() ? std::nullopt : std::optional<std::string>(mime);
}

std::optional<std::string> charsetOf(const Dictionary& fields)
{
    auto type = headerIn(fields, "Content-Type");
    if (!type)
        return std::nullopt;
    auto charset = headerParameter(*type, "charset");
    return charset && !charset->empty() ? charset : std::nullopt;
}

int64_t contentLengthOf(const Dictionary& fields)
{
    auto length = headerIn(fields, "Content-Length");
    if (!length)
        return URLResponseUnknownLength;
    std::string text = trim(*length);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return URLResponseUnknownLength;
    return longLongValue(text);
}

} // namespace

HTTPURLResponse::HTTPURLResponse(URL url, int statusCode, std::string httpVersion, Dictionary headerFields)
    : HTTPURLResponse(url, statusCode, std::move(httpVersion), headerFields, contentLengthOf(headerFields))
{
}

HTTPURLResponse::HTTPURLResponse(URL url, int statusCode, std::string httpVersion, Dictionary headerFields,
                                 int64_t expectedContentLength)
    : Named(std::move(url), mimeTypeOf(headerFields), expectedContentLength, charsetOf(headerFields)),
      m_statusCode(statusCode), m_httpVersion(std::move(httpVersion)), m_headerFields(std::move(headerFields))
{
}

std::shared_ptr<HTTPURLResponse> HTTPURLResponse::create(URL url, int statusCode, std::string httpVersion,
                                                         Dictionary headerFields)
{
    return std::make_shared<HTTPURLResponse>(std::move(url), statusCode, std::move(httpVersion),
                                             std::move(headerFields));
}

std::optional<std::string> HTTPURLResponse::valueForHTTPHeaderField(std::string_view field) const
{
    return headerIn(m_headerFields, field);
}

std::string HTTPURLResponse::suggestedFilename() const
{
    if (auto disposition = headerIn(m_headerFields, "Content-Disposition")) {
        if (auto name = headerParameter(*disposition, "filename")) {
            std::string base = name->substr(
                name->find_last_of("/\\") == std::string::npos ? 0 : name->find_last_of("/\\") + 1);
            if (!base.empty())
                return base;
        }
    }
    return URLResponse::suggestedFilename();
}

std::string HTTPURLResponse::localizedStringForStatusCode(int statusCode)
{
    static const std::map<int, const char*> texts = {
        {100, "continue"},
        {101, "switching protocols"},
        {200, "no error"},
        {201, "created"},
        {202, "accepted"},
        {203, "non-authoritative information"},
        {204, "no content"},
        {205, "reset content"},
        {206, "partial content"},
        {300, "multiple choices"},
        {301, "moved permanently"},
        {302, "found"},
        {303, "see other"},
        {304, "not modified"},
        {305, "needs proxy"},
        {307, "temporarily redirected"},
        {400, "bad request"},
        {401, "unauthorized"},
        {402, "payment required"},
        {403, "forbidden"},
        {404, "not found"},
        {405, "method not allowed"},
        {406, "unacceptable"},
        {407, "proxy authentication required"},
        {408, "request timed out"},
        {409, "conflict"},
        {410, "no longer exists"},
        {411, "length required"},
        {412, "precondition failed"},
        {413, "request too large"},
        {414, "requested URL too long"},
        {415, "unsupported media type"},
        {416, "requested range not satisfiable"},
        {417, "expectation failed"},
        {500, "internal server error"},
        {501, "unimplemented"},
        {502, "bad gateway"},
        {503, "service unavailable"},
        {504, "gateway timed out"},
        {505, "unsupported version"},
    };
    if (auto it = texts.find(statusCode); it != texts.end())
        return it->second;
    switch (statusCode / 100) {
    case 1:
        return "informational";
    case 2:
        return "success";
    case 3:
        return "redirected";
    case 4:
        return "client error";
    default:
        return "server error";
    }
}

std::string HTTPURLResponse::description() const
{
    return format("<%s: %p> { URL: %s } { status code: %d, headers %@ }", className(),
                  static_cast<const void*>(this), m_url ? m_url->absoluteString().c_str() : "(null)",
                  m_statusCode, Value(m_headerFields));
}

void HTTPURLResponse::encodeWithCoder(KeyedArchiver& coder) const
{
    URLResponse::encodeWithCoder(coder);
    coder.encodeInt(m_statusCode, "statusCode");
    coder.encodeObject(Value(m_httpVersion), "HTTPVersion");
    coder.encodeObject(Value(m_headerFields), "allHeaderFields");
}

} // namespace Foundation
