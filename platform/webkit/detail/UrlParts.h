// An address in the parts script reads of `location` and of a link (<a>, <area>): protocol,
// username, password, host, hostname, port, pathname, search, hash and origin, as browsers give
// them, and a link's changes of one part. One reading for both: Foundation::URL parses the
// absolute text, and the parts come back as browsers serialise an address (scheme and, for the web's
// schemes, host in lower case, the scheme's own port left out, "." and ".." segments gone, "/" for
// the empty path of an address with a host), so `href` is the whole of them.
//
//     auto parts = UrlParts::parse("HTTP://Ads.Test:80/a/../b?q#h");  // href() "http://ads.test/b?q#h"
//     parts->set("port", "8080");                                    // "http://ads.test:8080/b?q#h"
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Foundation {
class URL;
}

namespace WebKit::detail {

class UrlParts {
public:
    // Nothing for text that is no absolute address.
    static std::optional<UrlParts> parse(std::string_view absolute);
    static UrlParts of(const Foundation::URL& url);

    // The whole address, as its parts make it.
    std::string href() const;
    // The part `name` ("protocol", "host", ... "origin"); "" for a name that is none of them.
    std::string part(std::string_view name) const;
    // "scheme://host[:port]" for an address of the web's schemes (and file:), else "null".
    std::string origin() const;
    // Changes the part `name` as script sets it, when the address may take that value (a scheme of
    // the web's for one of them, a port of digits...); else leaves the address as it was.
    void set(std::string_view name, std::string_view value);
    // The names of the parts script reads, in the order browsers define them.
    static constexpr std::string_view Names[] = {"protocol", "username", "password", "host", "hostname",
                                                 "port",     "pathname", "search",   "hash", "origin"};

private:
    std::string hostAndPort() const;
    // The web's schemes (http, https, ws, wss, ftp, file), whose hosts and paths browsers read
    // as their own.
    bool isSpecial() const;
    void setScheme(std::string_view value);
    void setHost(std::string_view value, bool withPort);
    void setPort(std::string_view value);
    void setPath(std::string_view value);
    // The scheme's own port is never written.
    void dropDefaultPort();

    std::string m_scheme;
    std::string m_username;
    std::string m_password;
    std::string m_host; // an IPv6 address in brackets
    std::optional<int> m_port;
    bool m_hasAuthority = false; // "scheme://…" (not mailto:, data:, javascript:)
    std::string m_path;
    std::optional<std::string> m_query;
    std::optional<std::string> m_fragment;
};

} // namespace WebKit::detail
