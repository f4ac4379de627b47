#include "platform/webkit/detail/CrossOrigin.h"

#include "platform/foundation/String.h"

#include <algorithm>

namespace WebKit::CrossOrigin {

namespace {

struct OriginParts {
    std::string scheme;
    std::string host;
    int port = 0;
};

std::optional<OriginParts> originParts(const Foundation::URL& url)
{
    std::string scheme = Foundation::asciiLowercase(url.scheme().value_or(""));
    auto host = url.host();
    if ((scheme != "http" && scheme != "https") || !host || host->empty())
        return std::nullopt;
    return OriginParts{scheme, Foundation::asciiLowercase(*host),
                       url.port().value_or(scheme == "https" ? 443 : 80)};
}

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::any_of(names.begin(), names.end(), [&](std::string_view known) {
        return Foundation::asciiCaseInsensitiveEqual(name, known);
    });
}

// The MIME type of a Content-Type value without its parameters, in lower case.
std::string essenceOf(std::string_view contentType)
{
    return Foundation::asciiLowercase(Foundation::trim(contentType.substr(0, contentType.find(';'))));
}

// Whether the field is one any form could send to another origin.
bool isSafelistedRequestHeader(std::string_view name, std::string_view value)
{
    if (value.size() > 128)
        return false;
    if (Foundation::asciiCaseInsensitiveEqual(name, "accept") ||
        Foundation::asciiCaseInsensitiveEqual(name, "accept-language") ||
        Foundation::asciiCaseInsensitiveEqual(name, "content-language")) {
        // Bytes a browser would call unsafe in these values make the request ask first.
        return std::none_of(value.begin(), value.end(), [](char c) {
            auto byte = static_cast<unsigned char>(c);
            return (byte < 0x20 && byte != '\t') || byte == 0x7f || c == '"' || c == '(' || c == ')' ||
                   c == ':' || c == '<' || c == '>' || c == '?' || c == '@' || c == '[' || c == '\\' ||
                   c == ']' || c == '{' || c == '}';
        });
    }
    if (Foundation::asciiCaseInsensitiveEqual(name, "content-type")) {
        std::string essence = essenceOf(value);
        return essence == "application/x-www-form-urlencoded" || essence == "multipart/form-data" ||
               essence == "text/plain";
    }
    return false;
}

} // namespace

std::string serialize(const Foundation::URL& url)
{
    auto parts = originParts(url);
    if (!parts)
        return "null";
    std::string origin = parts->scheme + "://" + parts->host;
    if (parts->port != (parts->scheme == "https" ? 443 : 80))
        origin += ":" + std::to_string(parts->port);
    return origin;
}

bool sameOrigin(const Foundation::URL& a, const Foundation::URL& b)
{
    auto first = originParts(a), second = originParts(b);
    return first && second && first->scheme == second->scheme && first->host == second->host &&
           first->port == second->port;
}

bool isForbiddenMethod(std::string_view method)
{
    return isOneOf(method, {"CONNECT", "TRACE", "TRACK"});
}

std::string normalizeMethod(std::string_view method)
{
    for (std::string_view known : {"DELETE", "GET", "HEAD", "OPTIONS", "POST", "PUT"})
        if (Foundation::asciiCaseInsensitiveEqual(method, known))
            return std::string(known);
    return std::string(method);
}

bool isForbiddenRequestHeader(std::string_view name)
{
    std::string lower = Foundation::asciiLowercase(name);
    if (lower.starts_with("proxy-") || lower.starts_with("sec-"))
        return true;
    return isOneOf(lower, {"accept-charset",
                           "accept-encoding",
                           "access-control-request-headers",
                           "access-control-request-method",
                           "connection",
                           "content-length",
                           "cookie",
                           "cookie2",
                           "date",
                           "dnt",
                           "expect",
                           "host",
                           "keep-alive",
                           "origin",
                           "referer",
                           "set-cookie",
                           "te",
                           "trailer",
                           "transfer-encoding",
                           "upgrade",
                           "user-agent",
                           "via"});
}

bool isSafelistedMethod(std::string_view method)
{
    return isOneOf(method, {"GET", "HEAD", "POST"});
}

bool needsPreflight(std::string_view method, const HeaderFields& fields)
{
    return !isSafelistedMethod(method) || !unsafeHeaderNames(fields).empty();
}

std::vector<std::string> unsafeHeaderNames(const HeaderFields& fields)
{
    std::vector<std::string> names;
    for (const auto& [name, value] : fields)
        if (!isForbiddenRequestHeader(name) && !isSafelistedRequestHeader(name, value))
            names.push_back(Foundation::asciiLowercase(name));
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::optional<std::string> fieldValue(const Foundation::Dictionary& fields, std::string_view name)
{
    for (const auto& [key, value] : fields)
        if (Foundation::asciiCaseInsensitiveEqual(key, name))
            return value.stringValue();
    return std::nullopt;
}

bool allowsReading(const Foundation::Dictionary& answerFields, const std::string& origin,
                   bool withCredentials)
{
    auto allowed = fieldValue(answerFields, "Access-Control-Allow-Origin");
    if (!allowed)
        return false;
    std::string value = Foundation::trim(*allowed);
    if (value == "*")
        return !withCredentials;
    if (value != origin)
        return false;
    return !withCredentials ||
           Foundation::trim(fieldValue(answerFields, "Access-Control-Allow-Credentials").value_or("")) ==
               "true";
}

bool isExposed(std::string_view name, const Foundation::Dictionary& answerFields, bool crossOrigin,
               bool withCredentials)
{
    if (isOneOf(name, {"set-cookie", "set-cookie2"}))
        return false;
    if (!crossOrigin || isOneOf(name, {"cache-control", "content-language", "content-length", "content-type",
                                       "expires", "last-modified", "pragma"}))
        return true;
    for (const std::string& listed : Foundation::componentsSeparatedByString(
             fieldValue(answerFields, "Access-Control-Expose-Headers").value_or(""), ",")) {
        std::string item = Foundation::trim(listed);
        if ((item == "*" && !withCredentials) || Foundation::asciiCaseInsensitiveEqual(item, name))
            return true;
    }
    return false;
}

} // namespace WebKit::CrossOrigin
