#include "sdk/zorvelads/ZorvelAdProperties.h"

#include "platform/foundation/NoDestructor.h"
#include "sdk/zorvel/ZorvelSharedData.h"

#include <mutex>

namespace {

struct Properties {
    std::mutex lock;
    Foundation::Dictionary cookies;
    Foundation::Dictionary keywords;
};

Properties& properties()
{
    static Foundation::NoDestructor<Properties> s_properties;
    return *s_properties;
}

} // namespace

Foundation::Dictionary ZorvelAdProperties::userCookies()
{
    Foundation::Dictionary cookies;
    {
        std::lock_guard lock(properties().lock);
        cookies = properties().cookies;
    }
    Foundation::Value userId = ZorvelSharedData::instance()->storedHollinUserID();
    if (!userId.isNull())
        cookies.set(HollinUserIdKey, userId);
    return cookies;
}

void ZorvelAdProperties::setUserCookies(const std::optional<Foundation::Dictionary>& cookies)
{
    if (!cookies)
        return;
    std::lock_guard lock(properties().lock);
    properties().cookies = *cookies;
}

void ZorvelAdProperties::clearUserCookies()
{
    std::lock_guard lock(properties().lock);
    properties().cookies.clear();
}

Foundation::Dictionary ZorvelAdProperties::keywords()
{
    std::lock_guard lock(properties().lock);
    return properties().keywords;
}

void ZorvelAdProperties::setKeywords(const std::optional<Foundation::Dictionary>& keywords)
{
    if (!keywords)
        return;
    std::lock_guard lock(properties().lock);
    properties().keywords = *keywords;
}

void ZorvelAdProperties::clearKeywords()
{
    std::lock_guard lock(properties().lock);
    properties().keywords.clear();
}

std::vector<std::string> ZorvelAdProperties::keywordsKeys()
{
    std::lock_guard lock(properties().lock);
    return properties().keywords.keys();
}

std::optional<std::string> ZorvelAdProperties::keywordValueForKey(const std::string& key)
{
    std::lock_guard lock(properties().lock);
    const Foundation::Value* value = properties().keywords.find(key);
    if (!value || value->isNull())
        return std::nullopt;
    return value->stringValue();
}
