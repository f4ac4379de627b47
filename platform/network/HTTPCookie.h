// One HTTP cookie as the platform's cookie objects hold it: name, value, the domain and path
// it applies to, an optional expiry (none: it lives for the session), and the Secure and
// HttpOnly flags. Cookies are immutable; they come from a response's "Set-Cookie" fields
// for the URL that answered (cookiesWithResponseHeaderFields), or from a dictionary with the
// platform's property keys (cookieWithProperties), and go back out as a "Cookie" request
// field (requestHeaderFieldsWithCookies). The cookie storage keeps them for the process.
//
// Parsing follows RFC 6265 as the platform applies it: several cookies may be folded into
// one field value joined with ", " (a comma inside an "Expires" date does not split); a
// cookie without "=" or with an empty name is dropped; "Max-Age" wins over "Expires"; a
// "Domain" attribute makes a domain cookie whose domain starts with "." and is dropped
// when the answering host is not inside it; without one the cookie belongs to the host
// alone. Without a usable "Path" the path is the URL path up to its last "/".
#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Foundation {

// The platform's cookie property keys.
inline constexpr const char* HTTPCookieName = "Name";
inline constexpr const char* HTTPCookieValue = "Value";
inline constexpr const char* HTTPCookieOriginURL = "OriginURL";
inline constexpr const char* HTTPCookieVersion = "Version";
inline constexpr const char* HTTPCookieDomain = "Domain";
inline constexpr const char* HTTPCookiePath = "Path";
inline constexpr const char* HTTPCookieSecure = "Secure";
inline constexpr const char* HTTPCookieExpires = "Expires";
inline constexpr const char* HTTPCookieComment = "Comment";
inline constexpr const char* HTTPCookieCommentURL = "CommentURL";
inline constexpr const char* HTTPCookieDiscard = "Discard";
inline constexpr const char* HTTPCookieMaximumAge = "Max-Age";
inline constexpr const char* HTTPCookiePort = "Port";
// Not public on the platform, but its cookies carry the flag under this key.
inline constexpr const char* HTTPCookieHTTPOnly = "HttpOnly";

class HTTPCookie;
using HTTPCookiePtr = std::shared_ptr<HTTPCookie>;

class HTTPCookie : public Named<HTTPCookie, "NSHTTPCookie"> {
public:
    // Nothing without a name (a text), a value, and a domain or an origin URL with a host.
    // "Path" defaults to "/"; "Expires" is a date or a cookie date text; "Max-Age" (seconds,
    // from now) wins over it; "Discard" makes it a session cookie; "Secure" and "HttpOnly"
    // count when their value is true ("TRUE", 1, YES).
    static HTTPCookiePtr cookieWithProperties(const Dictionary& properties);
    // Every cookie of the "Set-Cookie" fields (any case) of `headerFields`, for `url`.
    static std::vector<HTTPCookiePtr> cookiesWithResponseHeaderFields(const Dictionary& headerFields,
                                                                      const URL& url);
    // {"Cookie": "a=1; b=2"}; empty for no cookies.
    static Dictionary requestHeaderFieldsWithCookies(const std::vector<HTTPCookiePtr>& cookies);

    // A cookie date ("Wed, 09 Jun 2021 10:18:14 GMT", "Wednesday, 09-Jun-21 10:18:14 GMT",
    // asctime form) read as RFC 6265 section 5.1.1 reads them; nothing when it is no date.
    static std::optional<Date> parseCookieDate(std::string_view text);

    const std::string& name() const { return m_name; }
    const std::string& value() const { return m_value; }
    // ".example.com" for a domain cookie, "www.example.com" for a host-only one.
    const std::string& domain() const { return m_domain; }
    const std::string& path() const { return m_path; }
    const std::optional<Date>& expiresDate() const { return m_expires; }
    bool isSessionOnly() const { return !m_expires.has_value(); }
    bool isSecure() const { return m_secure; }
    bool isHTTPOnly() const { return m_httpOnly; }
    int version() const { return m_version; }
    const std::optional<std::string>& comment() const { return m_comment; }
    const std::optional<std::string>& commentURL() const { return m_commentURL; }
    // The properties in the platform's keys (what cookieWithProperties reads back).
    Dictionary properties() const;

    bool isExpired(Date now) const { return m_expires && *m_expires <= now; }
    // Whether a request to `host` carries this cookie as far as the domain goes.
    bool domainMatchesHost(std::string_view host) const;
    // RFC 6265 path-match of a request path ("" counts as "/").
    bool pathMatches(std::string_view requestPath) const;
    // Same name, domain (ignoring case) and path: one replaces the other in a storage.
    bool isSameCookie(const HTTPCookie& other) const;

    std::string description() const override;
    bool isEqual(const Object& other) const override;

    HTTPCookie() = default;

private:
    std::string m_name;
    std::string m_value;
    std::string m_domain;
    std::string m_path = "/";
    std::optional<Date> m_expires;
    bool m_secure = false;
    bool m_httpOnly = false;
    int m_version = 0;
    std::optional<std::string> m_comment;
    std::optional<std::string> m_commentURL;
    std::optional<std::string> m_portList;
};

} // namespace Foundation
