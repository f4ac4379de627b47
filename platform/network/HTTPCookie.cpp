#include "platform/network/HTTPCookie.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"

#include <arpa/inet.h>

#include <array>
#include <cctype>
#include <cstdint>

namespace Foundation {

namespace {

std::string trimSpaces(std::string_view text)
{
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        return {};
    size_t end = text.find_last_not_of(" \t");
    return std::string(text.substr(begin, end - begin + 1));
}

bool isIPAddress(std::string_view host)
{
    std::string text(host);
    std::array<unsigned char, 16> buffer{};
    return inet_pton(AF_INET, text.c_str(), buffer.data()) == 1 ||
           inet_pton(AF_INET6, text.c_str(), buffer.data()) == 1;
}

// RFC 6265 5.1.3: identical, or the host ends in "." + domain and is a name, not an address.
bool domainMatches(std::string_view host, std::string_view domain)
{
    if (asciiCaseInsensitiveEqual(host, domain))
        return true;
    if (domain.empty() || host.size() <= domain.size() + 1 || isIPAddress(host))
        return false;
    return host[host.size() - domain.size() - 1] == '.' &&
           asciiCaseInsensitiveEqual(host.substr(host.size() - domain.size()), domain);
}

// RFC 6265 5.1.4: the request URL's path up to, not including, its last "/"; "/" when that
// leaves nothing.
std::string defaultPath(const URL& url)
{
    std::string path = url.percentEncodedPath();
    if (path.empty() || path[0] != '/')
        return "/";
    size_t lastSlash = path.rfind('/');
    if (lastSlash == 0)
        return "/";
    return path.substr(0, lastSlash);
}

bool isDateDelimiter(unsigned char c)
{
    return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
}

// Leading digits of a token: their value and count (at most maxDigits; a further digit
// makes the token unusable). The rest must not start with a digit.
bool leadingNumber(std::string_view token, size_t minDigits, size_t maxDigits, int& value, size_t& used)
{
    size_t n = 0;
    int v = 0;
    while (n < token.size() && std::isdigit(static_cast<unsigned char>(token[n]))) {
        if (n == maxDigits)
            return false;
        v = v * 10 + (token[n] - '0');
        ++n;
    }
    if (n < minDigits)
        return false;
    value = v;
    used = n;
    return true;
}

bool parseTime(std::string_view token, int& hour, int& minute, int& second)
{
    int parts[3];
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        size_t used = 0;
        if (!leadingNumber(token.substr(pos), 1, 2, parts[i], used))
            return false;
        pos += used;
        if (i < 2) {
            if (pos >= token.size() || token[pos] != ':')
                return false;
            ++pos;
        }
    }
    hour = parts[0];
    minute = parts[1];
    second = parts[2];
    return true;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// 1-12 for a token starting with a month's three-letter name, else 0.
int monthOfToken(std::string_view token)
{
    static constexpr std::array<const char*, 12> months = {"jan", "feb", "mar", "apr", "may", "jun",
                                                           "jul", "aug", "sep", "oct", "nov", "dec"};
    if (token.size() < 3)
        return 0;
    std::string prefix = asciiLowercase(token.substr(0, 3));
    for (size_t m = 0; m < months.size(); ++m) {
        if (prefix == months[m])
            return int(m) + 1;
    }
    return 0;
}

bool isTrue(const Value& value)
{
    if (value.isString())
        return asciiCaseInsensitiveEqual(value.string(), "TRUE") || boolValue(value.string());
    return value.boolValue();
}

std::optional<Date> dateFromProperty(const Value& value)
{
    if (value.isDate())
        return value.date();
    if (value.isString())
        return HTTPCookie::parseCookieDate(value.string());
    if (value.isNumber())
        return Date(value.doubleValue());
    return std::nullopt;
}

// "delta-seconds" of a Max-Age attribute: an optional "-" and digits only.
std::optional<double> parseMaxAge(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size())
        return std::nullopt;
    double value = 0;
    for (size_t i = start; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return start ? -value : value;
}

// Splits a folded field value into cookie strings: a comma ends a cookie only when what
// follows it looks like the start of another one ("name=" with a name free of blanks), so
// the comma of an "Expires" date and commas inside values stay.
std::vector<std::string> splitFoldedCookies(std::string_view field)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != ',')
            continue;
        size_t j = i + 1;
        while (j < field.size() && (field[j] == ' ' || field[j] == '\t'))
            ++j;
        size_t nameStart = j;
        while (j < field.size() && field[j] != '=' && field[j] != ';' && field[j] != ',' && field[j] != ' ' &&
               field[j] != '\t')
            ++j;
        while (j < field.size() && (field[j] == ' ' || field[j] == '\t'))
            ++j;
        if (j > nameStart && j < field.size() && field[j] == '=') {
            pieces.emplace_back(field.substr(start, i - start));
            start = i + 1;
        }
    }
    pieces.emplace_back(field.substr(start));
    return pieces;
}

} // namespace

std::optional<Date> HTTPCookie::parseCookieDate(std::string_view text)
{
    bool foundTime = false, foundDay = false, foundMonth = false, foundYear = false;
    int hour = 0, minute = 0, second = 0, day = 0, month = 0, year = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && isDateDelimiter(static_cast<unsigned char>(text[pos])))
            ++pos;
        size_t end = pos;
        while (end < text.size() && !isDateDelimiter(static_cast<unsigned char>(text[end])))
            ++end;
        std::string_view token = text.substr(pos, end - pos);
        pos = end;
        if (token.empty())
            continue;
        int number = 0;
        size_t used = 0;
        if (!foundTime && parseTime(token, hour, minute, second)) {
            foundTime = true;
        } else if (!foundDay && leadingNumber(token, 1, 2, number, used)) {
            foundDay = true;
            day = number;
        } else if (int m = foundMonth ? 0 : monthOfToken(token); m != 0) {
            foundMonth = true;
            month = m;
        } else if (!foundYear && leadingNumber(token, 2, 4, number, used)) {
            foundYear = true;
            year = number;
        }
    }
    if (!foundTime || !foundDay || !foundMonth || !foundYear)
        return std::nullopt;
    if (year >= 70 && year <= 99)
        year += 1900;
    else if (year >= 0 && year <= 69)
        year += 2000;
    if (year < 1601 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    int64_t days = daysFromCivil(year, unsigned(month), unsigned(day));
    return Date(double(days * 86400 + hour * 3600 + minute * 60 + second));
}

HTTPCookiePtr HTTPCookie::cookieWithProperties(const Dictionary& properties)
{
    const Value& name = properties[HTTPCookieName];
    const Value& value = properties[HTTPCookieValue];
    if (!name.isString() || name.string().empty() || value.isNull())
        return nullptr;
    auto cookie = std::make_shared<HTTPCookie>();
    cookie->m_name = name.string();
    cookie->m_value = value.stringValue();

    const Value& domain = properties[HTTPCookieDomain];
    if (domain.isString() && !domain.string().empty()) {
        cookie->m_domain = asciiLowercase(domain.string());
    } else {
        const Value& origin = properties[HTTPCookieOriginURL];
        std::optional<URL> originURL = origin.isString() ? URL::fromString(origin.string()) : std::nullopt;
        if (!originURL || !originURL->host() || originURL->host()->empty())
            return nullptr;
        cookie->m_domain = asciiLowercase(*originURL->host());
    }
    const Value& path = properties[HTTPCookiePath];
    if (path.isString() && !path.string().empty())
        cookie->m_path = path.string();

    cookie->m_expires = dateFromProperty(properties[HTTPCookieExpires]);
    const Value& maxAge = properties[HTTPCookieMaximumAge];
    if (std::optional<double> seconds =
            maxAge.isString()
                ? parseMaxAge(trimSpaces(maxAge.string()))
                : (maxAge.isNumber() ? std::optional<double>(maxAge.doubleValue()) : std::nullopt))
        cookie->m_expires = Date::now().dateByAddingTimeInterval(*seconds);
    if (isTrue(properties[HTTPCookieDiscard]))
        cookie->m_expires.reset();

    cookie->m_secure = isTrue(properties[HTTPCookieSecure]);
    cookie->m_httpOnly = isTrue(properties[HTTPCookieHTTPOnly]);
    cookie->m_version = properties[HTTPCookieVersion].intValue();
    if (const Value& comment = properties[HTTPCookieComment]; comment.isString())
        cookie->m_comment = comment.string();
    if (const Value& commentURL = properties[HTTPCookieCommentURL]; commentURL.isString())
        cookie->m_commentURL = commentURL.string();
    if (const Value& port = properties[HTTPCookiePort]; !port.isNull())
        cookie->m_portList = port.stringValue();
    return cookie;
}

std::vector<HTTPCookiePtr> HTTPCookie::cookiesWithResponseHeaderFields(const Dictionary& headerFields,
                                                                       const URL& url)
{
    std::vector<HTTPCookiePtr> cookies;
    std::optional<std::string> urlHost = url.host();
    if (!urlHost || urlHost->empty())
        return cookies;
    const std::string host = asciiLowercase(*urlHost);
    const Date now = Date::now();

    for (const auto& [fieldName, fieldValue] : headerFields) {
        if (!asciiCaseInsensitiveEqual(fieldName, "Set-Cookie") || !fieldValue.isString())
            continue;
        for (const std::string& piece : splitFoldedCookies(fieldValue.string())) {
            std::string_view text = piece;
            size_t semicolon = text.find(';');
            std::string_view pair = text.substr(0, semicolon);
            size_t equals = pair.find('=');
            if (equals == std::string_view::npos)
                continue;
            auto cookie = std::make_shared<HTTPCookie>();
            cookie->m_name = trimSpaces(pair.substr(0, equals));
            cookie->m_value = trimSpaces(pair.substr(equals + 1));
            if (cookie->m_name.empty())
                continue;

            std::optional<std::string> domainAttribute;
            std::optional<Date> expires;
            std::optional<double> maxAge;
            bool discard = false;
            bool pathSet = false;
            std::string_view rest =
                semicolon == std::string_view::npos ? std::string_view{} : text.substr(semicolon + 1);
            while (!rest.empty()) {
                size_t next = rest.find(';');
                std::string_view attribute = rest.substr(0, next);
                rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
                size_t eq = attribute.find('=');
                std::string key = asciiLowercase(trimSpaces(attribute.substr(0, eq)));
                std::string value =
                    eq == std::string_view::npos ? std::string() : trimSpaces(attribute.substr(eq + 1));
                if (key == "expires") {
                    if (std::optional<Date> date = parseCookieDate(value))
                        expires = date;
                } else if (key == "max-age") {
                    if (std::optional<double> seconds = parseMaxAge(value))
                        maxAge = seconds;
                } else if (key == "domain") {
                    if (!value.empty())
                        domainAttribute = asciiLowercase(value[0] == '.' ? value.substr(1) : value);
                } else if (key == "path") {
                    if (!value.empty() && value[0] == '/') {
                        cookie->m_path = value;
                        pathSet = true;
                    }
                } else if (key == "secure") {
                    cookie->m_secure = true;
                } else if (key == "httponly") {
                    cookie->m_httpOnly = true;
                } else if (key == "version") {
                    cookie->m_version = intValue(value);
                } else if (key == "comment") {
                    cookie->m_comment = value;
                } else if (key == "commenturl") {
                    cookie->m_commentURL = value;
                } else if (key == "discard") {
                    discard = true;
                } else if (key == "port") {
                    cookie->m_portList = value;
                }
            }
            if (!pathSet)
                cookie->m_path = defaultPath(url);
            if (maxAge)
                cookie->m_expires = now.dateByAddingTimeInterval(*maxAge);
            else
                cookie->m_expires = expires;
            if (discard && !maxAge)
                cookie->m_expires.reset();

            if (domainAttribute && !domainAttribute->empty()) {
                // A domain must contain the answering host; a single label ("com") is only
                // accepted as the host itself, and then the cookie is the host's alone.
                if (!domainMatches(host, *domainAttribute))
                    continue;
                bool singleLabel = domainAttribute->find('.') == std::string::npos;
                if (singleLabel && *domainAttribute != host)
                    continue;
                if (singleLabel || isIPAddress(host))
                    cookie->m_domain = host;
                else
                    cookie->m_domain = "." + *domainAttribute;
            } else {
                cookie->m_domain = host;
            }
            cookies.push_back(std::move(cookie));
        }
    }
    return cookies;
}

Dictionary HTTPCookie::requestHeaderFieldsWithCookies(const std::vector<HTTPCookiePtr>& cookies)
{
    std::string header;
    for (const HTTPCookiePtr& cookie : cookies) {
        if (!cookie)
            continue;
        if (!header.empty())
            header += "; ";
        header += cookie->m_name + "=" + cookie->m_value;
    }
    Dictionary fields;
    if (!header.empty())
        fields.set("Cookie", header);
    return fields;
}

Dictionary HTTPCookie::properties() const
{
    Dictionary properties;
    properties.set(HTTPCookieName, m_name);
    properties.set(HTTPCookieValue, m_value);
    properties.set(HTTPCookieDomain, m_domain);
    properties.set(HTTPCookiePath, m_path);
    properties.set(HTTPCookieVersion, std::to_string(m_version));
    if (m_expires)
        properties.set(HTTPCookieExpires, *m_expires);
    else
        properties.set(HTTPCookieDiscard, "TRUE");
    if (m_secure)
        properties.set(HTTPCookieSecure, "TRUE");
    if (m_httpOnly)
        properties.set(HTTPCookieHTTPOnly, "TRUE");
    if (m_comment)
        properties.set(HTTPCookieComment, *m_comment);
    if (m_commentURL)
        properties.set(HTTPCookieCommentURL, *m_commentURL);
    if (m_portList)
        properties.set(HTTPCookiePort, *m_portList);
    return properties;
}

bool HTTPCookie::domainMatchesHost(std::string_view host) const
{
    if (m_domain.empty() || host.empty())
        return false;
    if (m_domain[0] == '.')
        return domainMatches(host, std::string_view(m_domain).substr(1));
    return asciiCaseInsensitiveEqual(host, m_domain);
}

bool HTTPCookie::pathMatches(std::string_view requestPath) const
{
    if (requestPath.empty())
        requestPath = "/";
    if (requestPath == m_path)
        return true;
    if (requestPath.size() > m_path.size() && requestPath.substr(0, m_path.size()) == m_path)
        return m_path.back() == '/' || requestPath[m_path.size()] == '/';
    return false;
}

bool HTTPCookie::isSameCookie(const HTTPCookie& other) const
{
    return m_name == other.m_name && asciiCaseInsensitiveEqual(m_domain, other.m_domain) &&
           m_path == other.m_path;
}

std::string HTTPCookie::description() const
{
    return format("<NSHTTPCookie version:%d name:\"%s\" value:\"%s\" expiresDate:%s sessionOnly:%s "
                  "domain:\"%s\" path:\"%s\" isSecure:%s>",
                  m_version, m_name.c_str(), m_value.c_str(),
                  m_expires ? m_expires->description().c_str() : "(null)", m_expires ? "FALSE" : "TRUE",
                  m_domain.c_str(), m_path.c_str(), m_secure ? "TRUE" : "FALSE");
}

bool HTTPCookie::isEqual(const Object& other) const
{
    const auto* cookie = dynamic_cast<const HTTPCookie*>(&other);
    return cookie && isSameCookie(*cookie) && m_value == cookie->m_value && m_expires == cookie->m_expires &&
           m_secure == cookie->m_secure && m_httpOnly == cookie->m_httpOnly && m_version == cookie->m_version;
}

} // namespace Foundation
