// The ad SDK's rules for URLs and HTTP: the process-wide user-agent text (learned from the ad
// web views), adding query parameters (keeping a final "&adurl=" tail last), reading query
// strings and single query parameters, percent-encoding, cutting a fragment, HTTP dates (the
// three forms), the expiry of a response from its caching headers, URL lists in a header,
// and the impression ticket of a URL path.
#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Foundation {
class URLResponse;
}

class HVXNetworkUtilities {
public:
    HVXNetworkUtilities() = delete;

    static std::optional<std::string> userAgentString();
    // Nothing and the empty text are ignored.
    static void setUserAgentString(const std::optional<std::string>& text);

    // A missing value counts as the empty text.
    static std::optional<Foundation::URL> appendQueryKey(const std::string& key,
                                                         const std::optional<std::string>& value,
                                                         const std::optional<Foundation::URL>& url);
    // Keys in the dictionary's order, unencoded; values by their description, encoded; a
    // value that encodes to nothing gives the key alone.
    static std::optional<Foundation::URL> appendQueryParameters(const Foundation::Dictionary& parameters,
                                                                const std::optional<Foundation::URL>& url);
    // Pieces separated by runs of "&" and ";"; pieces that are not exactly "key=value" are
    // skipped; both sides unescaped; a later key replaces an earlier one.
    static Foundation::Dictionary dictionaryFromQueryString(const std::optional<std::string>& text,
                                                            bool withLowercaseKeys);
    static std::string encodeURL(std::string_view text);
    // The raw value of the first "key=value" piece of the query; nothing when none.
    static std::optional<std::string> parameterValueForKey(std::string_view key, const Foundation::URL& url);
    static std::string urlStringWithoutHashFragment(const std::string& text);
    // The header fields of an HTTP response; nothing for another response.
    static std::optional<Foundation::Dictionary>
    headersFromResponse(const std::shared_ptr<Foundation::URLResponse>& response);
    // RFC 1123, asctime or RFC 850, tried in that order.
    static std::optional<Foundation::Date> dateFromHttpDateString(std::string_view text);
    // When the response stops being fresh; nothing when it may not be kept. A "Date" that
    // none of the three forms reads makes the response not cacheable.
    static std::optional<Foundation::Date> expirationDateFromHeaders(const Foundation::Dictionary& headers);
    // The URLs of a header value separated by white space; nothing when there is none.
    static std::optional<std::vector<Foundation::URL>>
    createArrayOfURLsfromHeader(const std::optional<std::string>& text);
    // "/a/b/c" gives "b/c"; nothing for fewer than four pieces.
    static std::optional<std::string> getImpressionTicketFromUrlPath(const std::string& path);
};
