#include "platform/webkit/detail/UrlParts.h"

#include "platform/foundation/String.h"
#include "platform/foundation/URL.h"

#include <algorithm>
#include <charconv>

namespace WebKit::detail {

namespace {

constexpr std::string_view SpecialSchemes[] = {"http", "https", "ws", "wss", "ftp", "file"};

bool isSpecialScheme(std::string_view scheme)
{
    return std::ranges::find(SpecialSchemes, scheme) != std::end(SpecialSchemes);
}

std::optional<int> defaultPort(std::string_view scheme)
{
    if (scheme == "http" || scheme == "ws")
        return 80;
    if (scheme == "https" || scheme == "wss")
        return 443;
    if (scheme == "ftp")
        return 21;
    return std::nullopt;
}

bool isScheme(std::string_view text)
{
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    return !text.empty() && letter(text.front()) && std::all_of(text.begin(), text.end(), [&](char c) {
        return letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    });
}

// What script sets is escaped as browsers escape that part: blanks, quotes, angle brackets and
// what is not ASCII everywhere; '?' and '#' in a path, '#' in a query.
std::string escapedPart(std::string_view text, std::string_view legalToEscape)
{
    return Foundation::percentEscapeURL(text, "%", legalToEscape);
}

// The whole path as written, its ";parameters" included.
std::string urlPathOf(const Foundation::URL& url)
{
    std::string path = url.percentEncodedPath();
    if (auto parameters = url.parameterString())
        path += ";" + *parameters;
    return path;
}

// The leading digits of `text` as a port, when there are some and they make one.
std::optional<int> portOf(std::string_view text)
{
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    int port = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + digits, port);
    if (digits == 0 || error != std::errc() || port > 65535)
        return std::nullopt;
    return port;
}

} // namespace

std::optional<UrlParts> UrlParts::parse(std::string_view absolute)
{
    auto url = Foundation::URL::fromString(absolute);
    if (!url || !url->scheme())
        return std::nullopt;
    return of(*url);
}

UrlParts UrlParts::of(const Foundation::URL& given)
{
    const Foundation::URL url = given.standardizedURL();
    UrlParts parts;
    parts.m_scheme = Foundation::asciiLowercase(url.scheme().value_or(""));
    parts.m_hasAuthority = url.resourceSpecifier().starts_with("//");
    parts.m_username = url.user().value_or("");
    parts.m_password = url.password().value_or("");
    std::string host = url.host().value_or("");
    if (host.find(':') != std::string::npos)
        host = "[" + host + "]";
    parts.m_host = parts.isSpecial() ? Foundation::asciiLowercase(host) : host;
    parts.m_port = url.port();
    parts.dropDefaultPort();
    parts.m_path = urlPathOf(url);
    if (parts.m_path.empty() && parts.m_hasAuthority && parts.isSpecial())
        parts.m_path = "/";
    parts.m_query = url.query();
    parts.m_fragment = url.fragment();
    return parts;
}

std::string UrlParts::href() const
{
    std::string text = m_scheme + ":";
    if (m_hasAuthority) {
        text += "//";
        if (!m_username.empty() || !m_password.empty())
            text += m_username + (m_password.empty() ? "" : ":" + m_password) + "@";
        text += hostAndPort();
    }
    text += m_path;
    if (m_query)
        text += "?" + *m_query;
    if (m_fragment)
        text += "#" + *m_fragment;
    return text;
}

std::string UrlParts::part(std::string_view name) const
{
    if (name == "protocol")
        return m_scheme + ":";
    if (name == "username")
        return m_username;
    if (name == "password")
        return m_password;
    if (name == "host")
        return hostAndPort();
    if (name == "hostname")
        return m_host;
    if (name == "port")
        return m_port ? std::to_string(*m_port) : "";
    if (name == "pathname")
        return m_path;
    // An empty query or fragment reads as none.
    if (name == "search")
        return m_query && !m_query->empty() ? "?" + *m_query : "";
    if (name == "hash")
        return m_fragment && !m_fragment->empty() ? "#" + *m_fragment : "";
    if (name == "origin")
        return origin();
    return {};
}

std::string UrlParts::origin() const
{
    return m_hasAuthority && isSpecial() ? m_scheme + "://" + hostAndPort() : std::string("null");
}

void UrlParts::set(std::string_view name, std::string_view value)
{
    if (name == "protocol")
        setScheme(value.substr(0, value.find(':')));
    else if (name == "host" || name == "hostname")
        setHost(value, name == "host");
    else if (name == "port")
        setPort(value);
    else if (name == "pathname")
        setPath(value);
    else if (name == "search")
        m_query = value.empty() ? std::nullopt
                                : std::optional(escapedPart(value.substr(value.front() == '?'), "#"));
    else if (name == "hash")
        m_fragment =
            value.empty() ? std::nullopt : std::optional(escapedPart(value.substr(value.front() == '#'), ""));
    else if ((name == "username" || name == "password") && m_hasAuthority && !m_host.empty() &&
             m_scheme != "file")
        (name == "username" ? m_username : m_password) = Foundation::percentEscape(value, "-._~!$&'()*+,;=");
}

std::string UrlParts::hostAndPort() const
{
    return m_port ? m_host + ":" + std::to_string(*m_port) : m_host;
}

bool UrlParts::isSpecial() const
{
    return isSpecialScheme(m_scheme);
}

void UrlParts::setScheme(std::string_view value)
{
    if (!isScheme(value))
        return;
    std::string scheme = Foundation::asciiLowercase(value);
    // A scheme of the web's never becomes another kind, nor the other way round; a file address
    // has neither a user nor a port.
    if (isSpecialScheme(scheme) != isSpecial() ||
        (scheme == "file" && (!m_username.empty() || !m_password.empty() || m_port)))
        return;
    m_scheme = std::move(scheme);
    dropDefaultPort();
}

void UrlParts::setHost(std::string_view value, bool withPort)
{
    if (!m_hasAuthority)
        return;
    value = value.substr(0, std::min(value.find_first_of("/?#\\"), value.size()));
    std::string_view host = value;
    std::optional<std::string_view> port;
    const size_t colon = value.rfind(':');
    if (colon != std::string_view::npos && value.find(']', colon) == std::string_view::npos) {
        host = value.substr(0, colon);
        if (withPort)
            port = value.substr(colon + 1);
    }
    if (host.empty() && isSpecial())
        return;
    m_host = escapedPart(isSpecial() ? Foundation::asciiLowercase(host) : std::string(host), "");
    if (port && !port->empty())
        setPort(*port);
}

void UrlParts::setPort(std::string_view value)
{
    if (!m_hasAuthority || m_host.empty() || m_scheme == "file")
        return;
    if (value.empty()) {
        m_port.reset();
        return;
    }
    if (auto port = portOf(value)) {
        m_port = port;
        dropDefaultPort();
    }
}

void UrlParts::setPath(std::string_view value)
{
    if (!m_hasAuthority)
        return; // an address that is a path alone (mailto:, data:) keeps it
    std::string path(value);
    if (isSpecial())
        std::ranges::replace(path, '\\', '/');
    if (!path.starts_with("/"))
        path.insert(path.begin(), '/');
    path = escapedPart(path, "?#");
    // "." and ".." segments go as they do from an address script gives.
    auto standardized = Foundation::URL::fromString("x://h" + path);
    m_path = standardized ? urlPathOf(standardized->standardizedURL()) : path;
}

void UrlParts::dropDefaultPort()
{
    if (m_port && m_port == defaultPort(m_scheme))
        m_port.reset();
}

} // namespace WebKit::detail
