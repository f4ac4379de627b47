#include "sdk/bekloft/BKDeviceInfo.h"

#include "sdk/bekloft/BKApplicationInformation.h"
#include "sdk/bekloft/BKReachability.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runtime/Class.h"
#include "platform/services/Frameworks.h"
#include "platform/services/IdentifierManager.h"
#include "platform/services/TelephonyNetworkInfo.h"
#include "platform/system/Crypto.h"
#include "platform/system/ImageList.h"
#include "platform/system/Sysctl.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Pasteboard.h"

#include <map>
#include <mutex>
#include <random>

using Foundation::Dictionary;
using Foundation::Value;

namespace {

struct DeviceState {
    std::mutex mutex;
    Dictionary customEnvironment;
    std::optional<std::string> deviceIdentifier;
    std::optional<Dictionary> deviceMap;
    std::optional<std::optional<std::string>> carrier;
    std::optional<std::string> shareUDID;
};

DeviceState& state()
{
    static Foundation::NoDestructor<DeviceState> s_state;
    return *s_state;
}

// Processor names by the reports' numbering (Mach-O type and subtype).
std::string architectureName(uint64_t type, uint64_t subtype)
{
    switch (type) {
    case 7:
        return "i386";
    case 0x1000007:
        return "x86_64";
    case 0x100000C:
        return "arm64";
    case 12: {
        static const std::map<uint64_t, std::string> arm = {{0, "arm"},      {5, "armv4t"},    {6, "armv6"},
                                                            {7, "armv5tej"}, {8, "armxscale"}, {9, "armv7"},
                                                            {11, "armv7s"}};
        auto found = arm.find(subtype);
        return found == arm.end() ? "arm" : found->second;
    }
    default:
        return "unknown";
    }
}

constexpr int SlotCount = 100;
constexpr const char* PasteboardType = "org.ShareUDID";
constexpr const char* SlotPrefix = "org.ShareUDID.slot.";
constexpr const char* LocalRecordKey = "ShareUDID";
constexpr const char* AppUIDKey = "ShareUDID_appUID";
constexpr const char* CreatedKey = "ShareUDID_createdTS";
constexpr const char* SlotKey = "ShareUDID_slot";
constexpr const char* OptOutKey = "ShareUDID_optOutTS";

} // namespace

void BKDeviceInfo::addCustomEnvironmentInformation(const std::optional<std::string>& value,
                                                   const std::string& key)
{
    std::lock_guard lock(state().mutex);
    if (value)
        state().customEnvironment.set(key, *value);
    else
        state().customEnvironment.remove(key);
    if (state().deviceMap)
        state().deviceMap->set("custom_environment", state().customEnvironment);
}

void BKDeviceInfo::setDeviceIdentifier(const std::optional<std::string>& identifier)
{
    if (!BKApplicationInformation::allowDeviceIdentifier())
        return;
    std::lock_guard lock(state().mutex);
    state().deviceIdentifier = identifier;
    if (state().deviceMap) {
        if (identifier)
            state().deviceMap->set("udid", *identifier);
        else
            state().deviceMap->remove("udid");
    }
}

Dictionary BKDeviceInfo::deviceInformation()
{
    {
        std::lock_guard lock(state().mutex);
        if (state().deviceMap)
            return *state().deviceMap;
    }
    auto device = UIKit::Device::currentDevice();
    Dictionary map;
    if (BKCompatibility::allowedToRun_6_0()) {
        if (!Runtime::classNamed("ASIdentifierManager")) {
            Services::registerFrameworks();
            if (auto bundle = Foundation::Bundle::bundleWithPath(Services::AdSupportFrameworkPath))
                bundle->load();
        }
        auto found = Runtime::classNamed("ASIdentifierManager");
        auto manager =
            found ? std::dynamic_pointer_cast<AdSupport::IdentifierManager>(found->instantiate()) : nullptr;
        if (manager) {
            map.set("ad_id", manager->advertisingIdentifier());
            map.set("ad_track_enabled", manager->isAdvertisingTrackingEnabled());
        }
    }
    map.set("device_model", machine());
    map.set("device_architecture", architecture());
    map.set("system_name", device->systemName());
    map.set("os_version", device->systemVersion());
    if (auto name = carrier())
        map.set("carrier", *name);
    else
        map.set("carrier", Value());
    map.set("firmware", "");
    if (auto locale = Foundation::UserDefaults::standardUserDefaults()->stringForKey("AppleLocale"))
        map.set("locale", *locale);
    auto languages = Foundation::Locale::preferredLanguages();
    if (!languages.empty())
        map.set("language", languages.front());
    map.set("connection_state", connectivityState());
    auto zone = Foundation::TimeZone::local();
    map.set("time_zone", zone.localizedName(Foundation::TimeZone::NameStyle::ShortStandard,
                                            Foundation::Locale::currentLocaleIdentifier()));
    map.set("time_zone_offset", static_cast<long long>(zone.secondsFromGMT()));
    map.set("open_udid", BK_ShareUDID::value());
    std::lock_guard lock(state().mutex);
    if (state().deviceIdentifier)
        map.set("udid", *state().deviceIdentifier);
    if (!state().customEnvironment.empty())
        map.set("custom_environment", state().customEnvironment);
    if (!state().deviceMap)
        state().deviceMap = map;
    return *state().deviceMap;
}

std::string BKDeviceInfo::machine()
{
    return System::sysctlString("hw.machine").value_or("");
}

std::string BKDeviceInfo::architecture()
{
    static const Foundation::NoDestructor<std::string> s_name([] {
        image_list list;
        image_list_init(&list);
        image_list_update(&list);
        std::string name = "unknown";
        image_list_set_reading(&list, true);
        if (image_list_node* main = image_list_next(&list, nullptr))
            name = architectureName(main->image.cpu_type, main->image.cpu_subtype);
        image_list_set_reading(&list, false);
        image_list_free(&list);
        return name;
    }());
    return *s_name;
}

std::optional<std::string> BKDeviceInfo::carrier()
{
    {
        std::lock_guard lock(state().mutex);
        if (state().carrier)
            return *state().carrier;
    }
    std::optional<std::string> name;
    Services::registerFrameworks();
    auto bundle = Foundation::Bundle::bundleWithPath(Services::CoreTelephonyFrameworkPath);
    if (bundle && bundle->load()) {
        auto info = std::dynamic_pointer_cast<CoreTelephony::TelephonyNetworkInfo>(
            Runtime::instantiate("CTTelephonyNetworkInfo"));
        if (info) {
            if (auto provider = info->subscriberCellularProvider())
                name = provider->carrierName();
        }
    }
    std::lock_guard lock(state().mutex);
    if (!state().carrier)
        state().carrier = name;
    return *state().carrier;
}

std::string BKDeviceInfo::orientation()
{
    static const char* const names[] = {
        "Portriat", "PortraitUpsideDown", "LandscapeLeft", "LandscapeRight", "FaceUp", "FaceDown"};
    int value = UIKit::Device::currentDevice()->orientation();
    return value >= 1 && value <= 6 ? names[value - 1] : "Unknown";
}

std::string BKDeviceInfo::batteryState()
{
    switch (UIKit::Device::currentDevice()->batteryState()) {
    case UIKit::DeviceBatteryState::Unplugged:
        return "Unplugged";
    case UIKit::DeviceBatteryState::Charging:
        return "Charging";
    case UIKit::DeviceBatteryState::Full:
        return "Full";
    default:
        return "Unknown";
    }
}

std::string BKDeviceInfo::connectivityState()
{
    auto reachability = BKReachability::reachabilityForInternetConnection();
    switch (reachability ? reachability->status() : BKNotReachable) {
    case BKReachableViaWiFi:
        return "Wifi Active";
    case BKReachableViaWWAN:
        return "Cellular Active";
    default:
        return "No Connection";
    }
}

void BKDeviceInfo::resetForTesting()
{
    std::lock_guard lock(state().mutex);
    state().customEnvironment = Dictionary();
    state().deviceIdentifier.reset();
    state().deviceMap.reset();
    state().carrier.reset();
}

// ---- ShareUDID --------------------------------------------------------------------------------

Dictionary BK_ShareUDID::_getDictFromPasteboard(const std::string& name)
{
    auto board = UIKit::Pasteboard::pasteboardWithName(name, false);
    if (!board)
        return {};
    auto data = board->dataForPasteboardType(PasteboardType);
    if (!data)
        return {};
    auto record = Foundation::KeyedUnarchiver::unarchiveObjectWithData(*data);
    return record && record->isDictionary() ? record->dictionary() : Dictionary();
}

void BK_ShareUDID::_setDict(const Dictionary& dict, const std::string& name)
{
    auto board = UIKit::Pasteboard::pasteboardWithName(name, true);
    auto data = Foundation::KeyedArchiver::archivedDataWithRootObject(Value(dict));
    if (board && data)
        board->setData(*data, PasteboardType);
}

std::string BK_ShareUDID::_generateFreshShareUDID()
{
    std::string uuid = Foundation::UUID::create().UUIDString();
    std::string digest = System::Crypto::md5Hex(uuid);
    static std::mt19937 s_random{std::random_device{}()};
    uint32_t random = static_cast<uint32_t>(s_random()) % 0xFFFFFFFFu;
    return digest + Foundation::format("%08x", random);
}

std::string BK_ShareUDID::value()
{
    return valueWithError(nullptr);
}

std::string BK_ShareUDID::valueWithError(Status* status)
{
    {
        std::lock_guard lock(state().mutex);
        if (state().shareUDID) {
            if (status)
                *status = {0, "ShareUDID in cache from first call"};
            return *state().shareUDID;
        }
    }
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    std::string appUID = defaults->stringForKey(AppUIDKey).value_or(Foundation::UUID::create().UUIDString());

    std::optional<Dictionary> localRecord = defaults->dictionaryForKey(LocalRecordKey);
    std::optional<std::string> localValue;
    std::optional<std::string> mySlot;
    Value optOutDate;
    bool optedOut = false;
    if (localRecord) {
        if (Value v = localRecord->get(LocalRecordKey); v.isString())
            localValue = v.stringValue();
        if (Value v = localRecord->get(SlotKey); v.isString())
            mySlot = v.stringValue();
        optOutDate = localRecord->get(OptOutKey);
        optedOut = !optOutDate.isNull();
    }

    std::optional<std::string> firstAvailable;
    std::map<std::string, int> counts;
    for (int slot = 0; slot < SlotCount; ++slot) {
        std::string name = SlotPrefix + std::to_string(slot);
        auto board = UIKit::Pasteboard::pasteboardWithName(name, false);
        Dictionary record = board ? _getDictFromPasteboard(name) : Dictionary();
        Value slotValue = record.get(LocalRecordKey);
        if (!board || !slotValue.isString()) {
            if (!firstAvailable)
                firstAvailable = name;
            continue;
        }
        ++counts[slotValue.stringValue()];
        if (Value uid = record.get(AppUIDKey); uid.isString() && uid.stringValue() == appUID) {
            mySlot = name;
            if (optedOut) {
                optOutDate = record.get(OptOutKey);
                optedOut = !optOutDate.isNull();
            }
        }
    }
    // The most frequent value: the last of the counts sorted in ascending order (on a tie, the
    // later in the values' order).
    std::optional<std::string> mostFrequent;
    int best = 0;
    for (const auto& [candidate, count] : counts) {
        if (count >= best) {
            best = count;
            mostFrequent = candidate;
        }
    }

    std::string result;
    bool discrepancy = false;
    bool save = false;
    if (!localValue) {
        result = mostFrequent ? *mostFrequent : _generateFreshShareUDID();
        if (!localRecord) {
            localRecord = Dictionary();
            localRecord->set(LocalRecordKey, result);
            localRecord->set(AppUIDKey, appUID);
            localRecord->set(CreatedKey, Value(Foundation::Date::now()));
            save = true;
        }
    } else {
        result = *localValue;
        discrepancy = mostFrequent && *mostFrequent != *localValue;
    }

    if (firstAvailable && (!mySlot || *mySlot == *firstAvailable)) {
        auto board = UIKit::Pasteboard::pasteboardWithName(*firstAvailable, true);
        if (board)
            board->setPersistent(true);
        if (localRecord) {
            localRecord->set(SlotKey, *firstAvailable);
            if (!result.empty())
                _setDict(*localRecord, *firstAvailable);
            save = true;
        }
    }
    if (save && localRecord)
        defaults->setObject(Value(*localRecord), LocalRecordKey);

    if (optedOut) {
        result = Foundation::format("%040x", 0);
        if (status) {
            *status = {
                1, Foundation::format("Application with unique id %@ is opted-out from ShareUDID as of %@",
                                      appUID, optOutDate)};
        }
    } else if (status) {
        *status = discrepancy
                      ? Status{2, "Found a discrepancy between stored ShareUDID (reliable) and redundant "
                                  "copies; one of the apps on the device is most likely corrupting the "
                                  "ShareUDID protocol"}
                      : Status{0, "ShareUDID succesfully retrieved"};
    }
    std::lock_guard lock(state().mutex);
    state().shareUDID = result;
    return result;
}

void BK_ShareUDID::setOptOut(bool optOut)
{
    value();
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    Dictionary record = defaults->dictionaryForKey(LocalRecordKey).value_or(Dictionary());
    if (optOut)
        record.set(OptOutKey, Value(Foundation::Date::now()));
    else
        record.remove(OptOutKey);
    defaults->setObject(Value(record), LocalRecordKey);
    std::lock_guard lock(state().mutex);
    state().shareUDID.reset();
}

void BK_ShareUDID::resetForTesting()
{
    std::lock_guard lock(state().mutex);
    state().shareUDID.reset();
}
