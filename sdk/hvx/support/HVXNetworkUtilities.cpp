#include "sdk/hvx/support/HVXNetworkUtilities.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/String.h"
#include "platform/foundation/TimeZone.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/webview/WebViewBridge.h"
#include "sdk/hvx/bridge/HVXNotification.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <mutex>

namespace {

struct NetworkState {
    std::mutex userAgentLock;
    std::optional<std::string> userAgent;
    std::mutex formattersLock;
    std::vector<std::unique_ptr<Foundation::DateFormatter>> formatters;
};

NetworkState& networkState()
{
    static Foundation::NoDestructor<NetworkState> s_state;
    return *s_state;
}

} // namespace

std::optional<std::string> HVXNetworkUtilities::userAgentString()
{
    std::lock_guard guard(networkState().userAgentLock);
    return networkState().userAgent;
}

void HVXNetworkUtilities::setUserAgentString(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return;
    std::lock_guard guard(networkState().userAgentLock);
    if (networkState().userAgent != text)
        networkState().userAgent = text;
}

std::optional<Foundation::URL> HVXNetworkUtilities::appendQueryKey(const std::string& key,
                                                                   const std::optional<std::string>& value,
                                                                   const std::optional<Foundation::URL>& url)
{
    return appendQueryParameters(Foundation::Dictionary{{key, value.value_or("")}}, url);
}

std::optional<Foundation::URL>
HVXNetworkUtilities::appendQueryParameters(const Foundation::Dictionary& parameters,
                                           const std::optional<Foundation::URL>& url)
{
    if (!url)
        return std::nullopt;
    std::string text = url->absoluteString();
    bool hasQuery = url->query() && !url->query()->empty();
    std::string tail;
    size_t adurl = text.find("&adurl=");
    if (adurl != std::string::npos) {
        tail = text.substr(adurl);
        text.resize(adurl);
    }
    for (const auto& [key, value] : parameters) {
        text += hasQuery ? '&' : '?';
        hasQuery = true;
        text += key;
        std::string encoded = encodeURL(value.description());
        if (!encoded.empty())
            text += "=" + encoded;
    }
    text += tail;
    return Foundation::URL::fromString(text);
}

Foundation::Dictionary HVXNetworkUtilities::dictionaryFromQueryString(const std::optional<std::string>& text,
                                                                      bool withLowercaseKeys)
{
    if (!text)
        return {};
    // The gmsg reader without its bound on the number of pieces: a URL the opener reads is
    // bounded by its length alone.
    UIKit::WebViewBridge::Form form = HVXNotification::bridgeForm();
    form.maxParameters = SIZE_MAX;
    Foundation::Dictionary pairs =
        UIKit::WebViewBridge::readQuery(*text, form).value_or(Foundation::Dictionary());
    if (!withLowercaseKeys)
        return pairs;
    Foundation::Dictionary lowercased;
    for (const auto& [key, value] : pairs)
        lowercased.set(Foundation::lowercase(key), value);
    return lowercased;
}

std::string HVXNetworkUtilities::encodeURL(std::string_view text)
{
    return Foundation::percentEscapeURL(text, "", "!*'();:@&=+$,/?%#[]");
}

std::optional<std::string> HVXNetworkUtilities::parameterValueForKey(std::string_view key,
                                                                     const Foundation::URL& url)
{
    if (!url.query())
        return std::nullopt;
    for (const std::string& piece : Foundation::componentsSeparatedByString(*url.query(), "&")) {
        auto parts = Foundation::componentsSeparatedByString(piece, "=");
        if (parts.size() >= 2 && parts[0] == key)
            return parts[1];
    }
    return std::nullopt;
}

std::string HVXNetworkUtilities::urlStringWithoutHashFragment(const std::string& text)
{
    size_t hash = text.rfind('#');
    return hash == std::string::npos ? text : text.substr(0, hash);
}

std::optional<Foundation::Dictionary>
HVXNetworkUtilities::headersFromResponse(const std::shared_ptr<Foundation::URLResponse>& response)
{
    auto http = std::dynamic_pointer_cast<Foundation::HTTPURLResponse>(response);
    if (!http)
        return std::nullopt;
    return http->allHeaderFields();
}

std::optional<Foundation::Date> HVXNetworkUtilities::dateFromHttpDateString(std::string_view text)
{
    NetworkState& state = networkState();
    std::lock_guard guard(state.formattersLock);
    if (state.formatters.empty()) {
        for (const char* format :
             {"EEE, dd MMM yyyy HH:mm:ss z", "EEE MMM d HH:mm:ss yyyy", "EEEE, dd-MMM-yy HH:mm:ss z"}) {
            auto formatter = std::make_unique<Foundation::DateFormatter>(format);
            formatter->setLocale("en_US");
            formatter->setTimeZone(Foundation::TimeZone::gmt());
            state.formatters.push_back(std::move(formatter));
        }
    }
    for (auto& formatter : state.formatters)
        if (auto date = formatter->dateFromString(text))
            return date;
    return std::nullopt;
}

std::optional<Foundation::Date>
HVXNetworkUtilities::expirationDateFromHeaders(const Foundation::Dictionary& headers)
{
    if (headers["Pragma"] == Foundation::Value("no-cache"))
        return std::nullopt;
    Foundation::Date now = Foundation::Date::now();
    Foundation::Date reference = now;
    if (const std::string* dateText = headers["Date"].asString()) {
        auto date = dateFromHttpDateString(*dateText);
        if (!date)
            return std::nullopt; // without a reference date no lifetime can be worked out
        reference = *date;
    }
    if (const std::string* cacheControl = headers["Cache-Control"].asString()) {
        if (cacheControl->find("no-store") != std::string::npos)
            return std::nullopt;
        size_t maxAge = cacheControl->find("max-age=");
        if (maxAge != std::string::npos) {
            const char* begin = cacheControl->data() + maxAge + 8;
            const char* end = cacheControl->data() + cacheControl->size();
            long long seconds = 0;
            auto [at, error] = std::from_chars(begin, end, seconds);
            if (error == std::errc() && at != begin) {
                if (seconds < 1)
                    return std::nullopt;
                return Foundation::Date(reference.timeIntervalSince1970() + double(seconds));
            }
        }
    }
    const std::string* expiresText = headers["Expires"].asString();
    if (!expiresText)
        return std::nullopt;
    auto expires = dateFromHttpDateString(*expiresText);
    if (!expires || expires->timeIntervalSince1970() <= reference.timeIntervalSince1970())
        return std::nullopt;
    return Foundation::Date(now.timeIntervalSince1970() +
                            (expires->timeIntervalSince1970() - reference.timeIntervalSince1970()));
}

std::optional<std::vector<Foundation::URL>>
HVXNetworkUtilities::createArrayOfURLsfromHeader(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    std::vector<Foundation::URL> urls;
    for (const std::string& piece : Foundation::componentsSeparatedByCharacters(*text, " \t\n\r\v\f")) {
        if (piece.empty())
            continue;
        auto url = Foundation::URL::fromString(piece);
        if (url && !url->absoluteString().empty())
            urls.push_back(*url);
    }
    if (urls.empty())
        return std::nullopt;
    return urls;
}

std::optional<std::string> HVXNetworkUtilities::getImpressionTicketFromUrlPath(const std::string& path)
{
    auto pieces = Foundation::componentsSeparatedByString(path, "/");
    if (pieces.size() < 4)
        return std::nullopt;
    return pieces[2] + "/" + pieces[3];
}
