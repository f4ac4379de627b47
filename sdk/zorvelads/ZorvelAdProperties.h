// The targeting sent with every ad request: the user cookies and the keywords, two process-wide
// string-to-string dictionaries under one lock. Readers get copies: the request builder reads
// them on the ad cache's queue while the application may replace them on the main thread.
// `userCookies` adds the identity service's user id under "hollinUserId" while it holds one.
//
//     ZorvelAdProperties::setKeywords({{"genre", "drama"}});
//     Foundation::Dictionary sent = ZorvelAdProperties::keywords();
#pragma once

#include "platform/foundation/Dictionary.h"

#include <optional>
#include <string>
#include <vector>

class ZorvelAdProperties {
public:
    ZorvelAdProperties() = delete;

    static constexpr const char* HollinUserIdKey = "hollinUserId";

    static Foundation::Dictionary userCookies();
    // Replaces every cookie; nil (nullopt) changes nothing.
    static void setUserCookies(const std::optional<Foundation::Dictionary>& cookies);
    static void clearUserCookies();

    // A snapshot of the keywords, taken under the lock.
    static Foundation::Dictionary keywords();
    static void setKeywords(const std::optional<Foundation::Dictionary>& keywords);
    static void clearKeywords();
    static std::vector<std::string> keywordsKeys();
    static std::optional<std::string> keywordValueForKey(const std::string& key);
};
