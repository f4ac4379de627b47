#include "sdk/bekloft/BKApplicationInformation.h"

#include "sdk/bekloft/BKLogFormat.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/String.h"
#include "platform/foundation/UUID.h"
#include "platform/system/Crypto.h"
#include "platform/system/ImageList.h"
#include "platform/uikit/Device.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>

using Foundation::Dictionary;
using Foundation::Value;

namespace {

// Every kept answer, so tests can start over as a new process would.
struct Kept {
    std::mutex mutex;
    std::optional<Dictionary> bundleMap;
    std::optional<std::string> token;
    std::optional<std::optional<std::string>> uuid;
    std::optional<std::string> version;
    std::optional<std::optional<std::string>> method;
    std::optional<bool> iphone, ipad, five, six;
};

Kept& kept()
{
    static Foundation::NoDestructor<Kept> s_kept;
    return *s_kept;
}

std::optional<std::string> infoString(const Foundation::Bundle& bundle, std::string_view key)
{
    Value value = bundle.infoDictionary().get(key);
    if (!value.isString())
        return std::nullopt;
    return value.stringValue();
}

std::optional<std::string> computeBundleUUID()
{
    image_list list;
    image_list_init(&list);
    image_list_update(&list);
    std::optional<std::string> result;
    image_list_set_reading(&list, true);
    // The first image in load order is the main program.
    if (image_list_node* main = image_list_next(&list, nullptr); main && main->image.uuid_len > 0) {
        Foundation::UUID::Bytes bytes{};
        std::memcpy(bytes.data(), main->image.uuid, std::min<size_t>(16, main->image.uuid_len));
        result = Foundation::UUID(bytes).UUIDString();
    }
    image_list_set_reading(&list, false);
    image_list_free(&list);
    return result;
}

std::optional<std::string> computeDistributionMethod()
{
    auto path = Foundation::Bundle::mainBundle()->pathForResource("embedded", "mobileprovision");
    if (path) {
        std::ifstream in(*path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // The profile is a signed message around a property list: from the second byte on, the
        // first "<?xml" up to the first "</plist>" after it.
        size_t start = bytes.size() > 1 ? bytes.find("<?xml", 1) : std::string::npos;
        size_t end = start == std::string::npos ? std::string::npos : bytes.find("</plist>", start);
        if (end == std::string::npos)
            return "unknown";
        end += std::strlen("</plist>");
        auto plist = Foundation::PropertyList::fromData(Foundation::Data(bytes.data() + start, end - start));
        if (!plist || !plist->isDictionary())
            return "unknown";
        Value devices = plist->dictionary().get("ProvisionedDevices");
        return devices.isArray() && !devices.array().empty() ? "ad_hoc" : "enterprise";
    }
    if (BKApplicationInformation::hasEncryptionSet())
        return "encrypted";
    return std::nullopt;
}

bool systemVersionAtLeast(const char* version)
{
    return Foundation::compare(UIKit::Device::currentDevice()->systemVersion(), version,
                               Foundation::NumericSearch) != Foundation::ComparisonResult::Ascending;
}

} // namespace

Dictionary BKApplicationInformation::bundleInformation()
{
    {
        std::lock_guard lock(kept().mutex);
        if (kept().bundleMap)
            return *kept().bundleMap;
    }
    auto bundle = Foundation::Bundle::mainBundle();
    Dictionary map;
    if (auto identifier = infoString(*bundle, "CFBundleIdentifier"))
        map.set("bundle_identifier", *identifier);
    std::optional<std::string> name = infoString(*bundle, "CFBundleDisplayName");
    if (!name)
        name = infoString(*bundle, "CFBundleName");
    if (!name)
        name = infoString(*bundle, "CFBundleExecutable");
    if (!name) {
        BKLogFormat("Bekloft: Unable to find the application name. To resolve set "
                    "CFBundleIdentifier, CFBundleName or CFBundleExecutable");
        name = "Unknown";
    }
    map.set("app_name", *name);
    map.set("app_version", getApplicationVersion());
    {
        std::lock_guard lock(kept().mutex);
        if (kept().token)
            map.set("application_token", *kept().token);
    }
    if (auto uuid = bundleUUID())
        map.set("uuid", *uuid);
    if (auto method = getDistributionMethod())
        map.set("distribution_method", *method);
    std::lock_guard lock(kept().mutex);
    if (!kept().bundleMap)
        kept().bundleMap = map;
    return *kept().bundleMap;
}

void BKApplicationInformation::setApplicationToken(const std::string& token)
{
    std::lock_guard lock(kept().mutex);
    kept().token = token;
    if (kept().bundleMap)
        kept().bundleMap->set("application_token", token);
}

std::optional<std::string> BKApplicationInformation::bundleUUID()
{
    std::lock_guard lock(kept().mutex);
    if (!kept().uuid)
        kept().uuid = computeBundleUUID();
    return *kept().uuid;
}

std::string BKApplicationInformation::getApplicationVersion()
{
    std::lock_guard lock(kept().mutex);
    if (!kept().version) {
        auto bundle = Foundation::Bundle::mainBundle();
        auto shortVersion = infoString(*bundle, "CFBundleShortVersionString");
        auto build = infoString(*bundle, "CFBundleVersion");
        if (shortVersion)
            kept().version = build ? *shortVersion + " (" + *build + ")" : *shortVersion;
        else
            kept().version = build ? *build : "unknown_version";
    }
    return *kept().version;
}

bool BKApplicationInformation::hasEncryptionSet(const char**)
{
    return false;
}

std::optional<std::string> BKApplicationInformation::getDistributionMethod(const char**)
{
    std::lock_guard lock(kept().mutex);
    if (!kept().method)
        kept().method = computeDistributionMethod();
    return *kept().method;
}

bool BKApplicationInformation::allowInAppUpdate()
{
    auto method = getDistributionMethod();
    return method && *method != "encrypted";
}

bool BKApplicationInformation::allowDeviceIdentifier()
{
    return allowInAppUpdate();
}

void BKApplicationInformation::resetForTesting()
{
    std::lock_guard lock(kept().mutex);
    kept().bundleMap.reset();
    kept().token.reset();
    kept().uuid.reset();
    kept().version.reset();
    kept().method.reset();
}

namespace {

bool keptAnswer(std::optional<bool> Kept::*slot, const std::function<bool()>& compute)
{
    {
        std::lock_guard lock(kept().mutex);
        if (kept().*slot)
            return *(kept().*slot);
    }
    bool answer = compute();
    std::lock_guard lock(kept().mutex);
    if (!(kept().*slot))
        kept().*slot = answer;
    return *(kept().*slot);
}

} // namespace

bool BKCompatibility::allowedToRun_5_0()
{
    return keptAnswer(&Kept::five, [] { return systemVersionAtLeast("5.0"); });
}

bool BKCompatibility::allowedToRun_6_0()
{
    return keptAnswer(&Kept::six, [] { return systemVersionAtLeast("6.0"); });
}

bool BKCompatibility::isIdiomIPhone()
{
    return keptAnswer(&Kept::iphone, [] {
        return UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Phone;
    });
}

bool BKCompatibility::isIdiomIPad()
{
    return keptAnswer(&Kept::ipad, [] {
        return UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Pad;
    });
}

void BKCompatibility::resetForTesting()
{
    std::lock_guard lock(kept().mutex);
    kept().iphone.reset();
    kept().ipad.reset();
    kept().five.reset();
    kept().six.reset();
}

std::string BKCrypto::sha1(const std::optional<std::string>& text)
{
    std::string bytes = text.value_or("");
    bytes = bytes.substr(0, std::strlen(bytes.c_str()));
    return System::Crypto::sha1Hex(bytes);
}
