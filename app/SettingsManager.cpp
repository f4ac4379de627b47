#include "app/SettingsManager.h"

#include "app/AdPlacement.h"
#include "app/AppDelegate.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/String.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/DeviceProfile.h"

#include <mutex>

using Foundation::Dictionary;
using Foundation::UserDefaults;
using Foundation::Value;

namespace {

std::mutex s_serverMutex;
std::optional<std::string> s_fixedServerURL;

std::string withoutTrailingSlashes(std::string url)
{
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

// A property list has no null: nulls are left out of dictionaries and arrays at every depth.
Value withoutNulls(const Value& value)
{
    if (value.isDictionary()) {
        Dictionary kept;
        for (const auto& [key, member] : value.dictionary())
            if (!member.isNull())
                kept.set(key, withoutNulls(member));
        return kept;
    }
    if (value.isArray()) {
        Foundation::Array kept;
        for (const Value& element : value.array())
            if (!element.isNull())
                kept.push_back(withoutNulls(element));
        return kept;
    }
    return value;
}

} // namespace

SettingsManager::SettingsManager()
{
    refreshState();
}

bool SettingsManager::isSettingsReceived()
{
    return UserDefaults::standardUserDefaults()->boolForKey(kIsSettingsReceived);
}

void SettingsManager::storeSettings(const Dictionary& settings)
{
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->setBool(true, kIsSettingsReceived);
    defaults->setObject(withoutNulls(Value(settings)), kSettingsKey);
    defaults->synchronize();
    if (auto manager = AppDelegate::sharedDelegate()->settingsManager()) {
        manager->refreshState();
        manager->refreshAdsInfo();
    }
}

std::string SettingsManager::baseServerURL()
{
    if (isSettingsReceived()) {
        Value server = storedSettings()["srv"];
        if (server.isString() && isServerURL(server.string()))
            return server.string();
    }
    return fixedServerURL();
}

std::string SettingsManager::actualURLforPath(const std::string& path)
{
    return Foundation::format("%@/%@", baseServerURL(), path);
}

std::optional<Foundation::URL> SettingsManager::URLForAddress(std::string_view address)
{
    if (address.empty())
        return std::nullopt;
    std::optional<Foundation::URL> url = Foundation::URL::fromString(address);
    if (!url || url->scheme())
        return url;
    std::optional<Foundation::URL> base = Foundation::URL::fromString(baseServerURL() + "/");
    return base ? Foundation::URL::fromString(address, *base) : std::nullopt;
}

std::string SettingsManager::fixedServerURL()
{
    std::lock_guard lock(s_serverMutex);
    if (!s_fixedServerURL) {
        Value configured = Foundation::ProcessInfo::processInfo().environment()[ServerEnvironmentVariable];
        s_fixedServerURL = configured.isString() && isServerURL(configured.string())
                               ? withoutTrailingSlashes(configured.string())
                               : std::string(DefaultServerURL);
    }
    return *s_fixedServerURL;
}

bool SettingsManager::setFixedServerURL(const std::string& url)
{
    if (!isServerURL(url))
        return false;
    std::lock_guard lock(s_serverMutex);
    s_fixedServerURL = withoutTrailingSlashes(url);
    return true;
}

bool SettingsManager::isServerURL(const std::string& url)
{
    std::optional<Foundation::URL> parsed = Foundation::URL::fromString(url);
    if (!parsed || !parsed->scheme())
        return false;
    std::string scheme = Foundation::lowercase(*parsed->scheme());
    std::optional<std::string> host = parsed->host();
    return (scheme == "http" || scheme == "https") && host && !host->empty();
}

void SettingsManager::refreshState()
{
    setShouldUseFakeAppData(storedSettings()["stat_2"].boolValue());
}

void SettingsManager::refreshAdsInfo()
{
    Dictionary settings = storedSettings();
    auto placement = AdPlacement::sharedManager();
    const Value& clickPlease = settings["click_please"];
    placement->updateAsdPopupShowPermissions(clickPlease.isNull() ? false : clickPlease.boolValue());
    bool pad = System::DeviceProfile::current().idiom == System::Idiom::Pad;
    placement->updateADSforName(text(pad ? "ipad_network" : "iphone_network"));
}

std::optional<std::string> SettingsManager::pexora320BannerId() const
{
    return text("pexora_320_id");
}

std::optional<std::string> SettingsManager::pexora468BannerId() const
{
    return text("pexora_468_id");
}

std::optional<std::string> SettingsManager::pexora728BannerId() const
{
    return text("pexora_728_id");
}

std::optional<std::string> SettingsManager::tambletAppId() const
{
    return text("tamblet_app_id");
}

std::optional<std::string> SettingsManager::tambletPadBannerUnitId() const
{
    return text("tamblet_ipad_banner_unit");
}

std::optional<std::string> SettingsManager::tambletPhoneBannerUnitId() const
{
    return text("tamblet_iphone_banner_unit");
}

std::optional<std::string> SettingsManager::cadrelleIdPad() const
{
    return text("cadrelle_ipad_id");
}

std::optional<std::string> SettingsManager::cadrelleIdPhone() const
{
    return text("cadrelle_iphone_id");
}

std::optional<std::string> SettingsManager::fullScreenNetworkName() const
{
    return text("fullscreen_network");
}

bool SettingsManager::isFullScreenBannerEnabled() const
{
    return storedSettings()["fullscreen_enabled"].boolValue();
}

int64_t SettingsManager::fullScreenInterval() const
{
    return storedSettings()["fullscreen_interval"].integerValue();
}

Dictionary SettingsManager::storedSettings()
{
    return UserDefaults::standardUserDefaults()->dictionaryForKey(kSettingsKey).value_or(Dictionary());
}

std::optional<std::string> SettingsManager::text(std::string_view key)
{
    Value value = storedSettings()[key];
    if (value.isString())
        return value.string();
    if (value.isNumber())
        return value.stringValue();
    return std::nullopt;
}
