// The rules browsers apply to a request a page's script sends (XMLHttpRequest) and to its answer,
// by origin: which methods and header fields script may not use at all, which requests go to
// another origin without asking it first ("simple" ones: GET, HEAD or POST with the header fields
// any form could send) and which must ask it first (CorsPreflight asks), whether the answer's
// "Access-Control-Allow-Origin" (and "-Credentials") lets the page read it, and which of its header
// fields the page sees.
#pragma once

#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace WebKit::CrossOrigin {

using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// The origin of `url` as the "Origin" field and ACAO name it: "scheme://host" with the port when it
// is not the scheme's own, in lower case; "null" for an address of no http or https host (about:,
// data:, file:).
std::string serialize(const Foundation::URL& url);
// Whether the two addresses have one origin (scheme, host and port, the scheme's own port when none
// is written); never for addresses of no http or https host.
bool sameOrigin(const Foundation::URL& a, const Foundation::URL& b);

// CONNECT, TRACE and TRACK, in any case: script may not send them (a SecurityError).
bool isForbiddenMethod(std::string_view method);
// The method as sent: the standard ones (DELETE, GET, HEAD, OPTIONS, POST, PUT) in upper case
// whatever case script wrote them in, any other as written.
std::string normalizeMethod(std::string_view method);
// Header fields script may not set (the browser's own: Cookie, Host, Referer, Origin, the lengths
// and encodings of the transfer, Proxy-… and Sec-…, and the user agent): ignored when it tries.
bool isForbiddenRequestHeader(std::string_view name);
// Whether a request to another origin with this method and these header fields (as script set
// them) would need the browser to ask that origin first.
bool needsPreflight(std::string_view method, const HeaderFields& fields);
// GET, HEAD and POST: methods any form could send.
bool isSafelistedMethod(std::string_view method);
// The names of the fields among `fields` that no form could send, which the browser names when it
// asks first: in lower case, sorted, each once. The browser's own fields (isForbiddenRequestHeader),
// which script cannot set, are never among them.
std::vector<std::string> unsafeHeaderNames(const HeaderFields& fields);

// Whether an answer of another origin with these header fields may be read by a page of `origin`
// (serialized): "Access-Control-Allow-Origin" is "*" (for a request without credentials) or that
// origin, and a request with credentials also needs "Access-Control-Allow-Credentials: true".
bool allowsReading(const Foundation::Dictionary& answerFields, const std::string& origin,
                   bool withCredentials);
// Whether a page reading an answer of another origin sees the header field `name`: the few any
// answer shows (Cache-Control, Content-Language, Content-Length, Content-Type, Expires,
// Last-Modified, Pragma) and those its "Access-Control-Expose-Headers" names ("*": all, without
// credentials). Set-Cookie is never seen, whatever the origin.
bool isExposed(std::string_view name, const Foundation::Dictionary& answerFields, bool crossOrigin,
               bool withCredentials);

// The value of the header field `name` (any case), if the fields have it.
std::optional<std::string> fieldValue(const Foundation::Dictionary& fields, std::string_view name);

} // namespace WebKit::CrossOrigin
