#include "sdk/tamblet/TambletDeviceInfo.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/String.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runtime/Class.h"
#include "platform/services/IdentifierManager.h"
#include "platform/system/Sysctl.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Screen.h"
#include "platform/webview/WebView.h"
#include "sdk/tamblet/TambletBase64.h"
#include "sdk/tamblet/TambletJSONSerialization.h"
#include "sdk/tamblet/TambletLog.h"
#include "sdk/tamblet/TambletSessionManager.h"
#include "sdk/tamblet/ZQBAdsReachability.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::optional<Foundation::Value>>>;

// The pairs up to the first one without a value.
Foundation::Dictionary untilFirstAbsent(const Pairs& pairs)
{
    Foundation::Dictionary dictionary;
    for (const auto& [key, value] : pairs) {
        if (!value)
            break;
        dictionary.set(key, *value);
    }
    return dictionary;
}

std::optional<Foundation::Value> optionalText(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    return Foundation::Value(*text);
}

// Whether the system's version is numerically below the given one.
bool systemBefore(std::string_view version)
{
    return Foundation::compare(UIKit::Device::currentDevice()->systemVersion(), version,
                               Foundation::NumericSearch) == Foundation::ComparisonResult::Ascending;
}

// The calendar and the formatter of the user's birthday, made once for the process; the
// formatter keeps state while it works, so it is used under the lock.
struct BirthdayTools {
    std::mutex lock;
    Foundation::Calendar calendar;
    Foundation::DateFormatter formatter{"yyyy-MM-dd"};
    BirthdayTools() { formatter.setLocale("en_US"); }
};

BirthdayTools& birthdayTools()
{
    static Foundation::NoDestructor<BirthdayTools> s_tools;
    return *s_tools;
}

bool isMinor(const TambletSessionManager& manager)
{
    int minimum = manager.userAgeRangeMin();
    if (minimum >= 1 && minimum <= 12)
        return true;
    auto birthday = manager.userBirthday();
    if (!birthday)
        return false;
    BirthdayTools& tools = birthdayTools();
    std::lock_guard guard(tools.lock);
    auto years =
        tools.calendar.components(Foundation::CalendarUnitYear, *birthday, Foundation::Date::now()).year;
    return years.value_or(0) < 13;
}

// The ad-support framework's manager, found by class name as on a device that may lack it.
std::shared_ptr<AdSupport::IdentifierManager> adSupportManager()
{
    auto managerClass = Runtime::classNamed("ASIdentifierManager");
    if (!managerClass)
        return nullptr;
    return std::dynamic_pointer_cast<AdSupport::IdentifierManager>(managerClass->instantiate());
}

} // namespace

Foundation::Dictionary TambletDeviceInfo::deviceInfo() const
{
    Foundation::Dictionary document;
    document.set("sdk", sdkVersion());
    document.set("app", appInfo());
    document.set("device", device());
    Foundation::Dictionary social = userInfo();
    if (!social.empty())
        document.set("social", social);
    if (auto word = testingMode())
        document.set("testing", Foundation::Dictionary{{"response", *word}});
    return document;
}

std::string TambletDeviceInfo::toTambletJsonEntity() const
{
    auto data = TambletJSONSerialization::dataWithJSONObject(deviceInfo(), nullptr);
    return data ? data->toString() : std::string();
}

Foundation::Dictionary TambletDeviceInfo::sdkVersion() const
{
    auto manager = TambletSessionManager::sharedManager();
    return untilFirstAbsent({{"version", optionalText(manager->sdkVersion())},
                             {"name", optionalText(manager->sdkName())},
                             {"testing_mode", optionalText(testingMode())}});
}

Foundation::Dictionary TambletDeviceInfo::appInfo() const
{
    auto bundle = Foundation::Bundle::mainBundle();
    Foundation::Dictionary app;
    if (auto version = bundle->objectForInfoDictionaryKey("CFBundleVersion").optionalString())
        app.set("app_version", *version);
    // Every build of the application is a release build.
    app.set("release_mode", "true");
    std::string identifier = bundle->bundleIdentifier();
    if (!identifier.empty())
        app.set("bundle_identifier", identifier);
    if (auto name = bundle->objectForInfoDictionaryKey("CFBundleName").optionalString())
        app.set("app_name", *name);
    if (!Foundation::UserDefaults::standardUserDefaults()->boolForKey("ZQBAdsDidInstall"))
        app.set("install_not_registered", "true");
    return app;
}

Foundation::Dictionary TambletDeviceInfo::device() const
{
    auto manager = TambletSessionManager::sharedManager();
    std::vector<std::string> languages = Foundation::Locale::preferredLanguages();
    std::optional<std::string> locale;
    if (!languages.empty())
        locale = languages.front();
    std::string userAgent = manager->customUserAgent().value_or("");
    if (!manager->customUserAgent())
        userAgent = this->userAgent();
    return untilFirstAbsent(
        {{"identities", Foundation::Value(identities())},
         {"screen", Foundation::Value(screenInfo())},
         {"locale", optionalText(locale)},
         {"manufacturer", Foundation::Value("Apple")},
         {"model", optionalText(model())},
         {"os_version", Foundation::Value(UIKit::Device::currentDevice()->systemVersion())},
         {"connection_speed", optionalText(connectionSpeed())},
         {"identifier_for_advertising", optionalText(identifierForAdvertising())},
         {"identifier_for_vendor", Foundation::Value(identifierForVendor())},
         {"limit_ad_tracking", Foundation::Value(limitAdTracking())},
         {"ua", Foundation::Value(userAgent)}});
}

Foundation::Dictionary TambletDeviceInfo::identities() const
{
    Foundation::Dictionary identities;
    auto advertising = identifierForAdvertising();
    if (advertising && !advertising->empty())
        identities.set("identifier_for_advertising", *advertising);
    std::string vendor = identifierForVendor();
    if (!vendor.empty())
        identities.set("identifier_for_vendor", vendor);
    if (systemBefore("7.0")) {
        auto address = macAddress();
        if (auto encoded = address ? TambletBase64::encode(*address) : std::nullopt)
            identities.set("ma_base64", *encoded);
    }
    return identities;
}

Foundation::Dictionary TambletDeviceInfo::screenInfo() const
{
    auto screen = UIKit::Screen::mainScreen();
    CoreGraphics::Rect bounds = screen->bounds();
    return Foundation::Dictionary{{"width", Foundation::format("%.0f", double(bounds.size.width))},
                                  {"height", Foundation::format("%.0f", double(bounds.size.height))},
                                  {"scale", Foundation::format("%.1f", screen->scale())}};
}

Foundation::Dictionary TambletDeviceInfo::userInfo() const
{
    auto manager = TambletSessionManager::sharedManager();
    Foundation::Dictionary social;
    if (isMinor(*manager))
        return social;
    if (manager->userAgeRangeMin() != -1)
        social.set("age_range_min", manager->userAgeRangeMin());
    if (manager->userAgeRangeMax() != -1)
        social.set("age_range_max", manager->userAgeRangeMax());
    if (auto birthday = manager->userBirthday()) {
        BirthdayTools& tools = birthdayTools();
        std::lock_guard guard(tools.lock);
        social.set("birthday", tools.formatter.stringFromDate(*birthday));
    }
    if (manager->userGender() == 1)
        social.set("gender", "male");
    else if (manager->userGender() == 2)
        social.set("gender", "female");
    std::vector<std::string> interests = manager->userInterests();
    if (!interests.empty()) {
        Foundation::Array list(interests.begin(), interests.end());
        social.set("interests", list);
    }
    if (auto page = manager->userPage())
        social.set("user_page", *page);
    if (auto latitude = manager->userLatitude())
        social.set("latitude", *latitude);
    if (auto longitude = manager->userLongitude())
        social.set("longitude", *longitude);
    if (auto accuracy = manager->userAccuracy())
        social.set("accuracy", *accuracy);
    return social;
}

std::optional<std::string> TambletDeviceInfo::testingMode() const
{
    switch (TambletSessionManager::sharedManager()->testingMode()) {
    case 1:
        return "with_ads";
    case 2:
        return "without_ads";
    default:
        return std::nullopt;
    }
}

std::optional<std::string> TambletDeviceInfo::identifierForAdvertising() const
{
    if (systemBefore("6.0"))
        return "";
    if (auto manager = adSupportManager())
        return Foundation::uppercase(manager->advertisingIdentifier());
    TambletLog(AdSupportWarning);
    return std::nullopt;
}

std::string TambletDeviceInfo::identifierForVendor() const
{
    return UIKit::Device::currentDevice()->identifierForVendor().value_or("");
}

std::string TambletDeviceInfo::limitAdTracking() const
{
    if (systemBefore("6.0"))
        return "";
    auto manager = adSupportManager();
    return manager && manager->isAdvertisingTrackingEnabled() ? "false" : "true";
}

std::optional<std::string> TambletDeviceInfo::macAddress() const
{
    // The device answers the interface's address in one step, so of the lookups that can fail
    // (the interface's index, the list's size, the buffer, the list itself) only the first
    // shows: an interface the device does not have.
    auto address = System::hardwareAddressText("en0");
    if (!address)
        std::printf("Error: if_nametoindex error\n");
    return address;
}

std::optional<std::string> TambletDeviceInfo::model() const
{
    return System::sysctlString("hw.machine");
}

std::optional<std::string> TambletDeviceInfo::connectionSpeed() const
{
    auto reachability = ZQBAdsReachability::reachabilityForInternetConnection();
    if (!reachability)
        return std::nullopt;
    reachability->startNotifier();
    ZQBAdsReachability::NetworkStatus status = reachability->currentReachabilityStatus();
    reachability->stopNotifier();
    switch (status) {
    case ZQBAdsReachability::ReachableViaWWAN:
        return "wwan";
    case ZQBAdsReachability::ReachableViaWiFi:
        return "wifi";
    default:
        return std::nullopt;
    }
}

std::string TambletDeviceInfo::userAgent() const
{
    std::string answer;
    auto evaluate = [&answer] {
        auto view = Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 0, 0});
        answer = view->stringByEvaluatingJavaScriptFromString("navigator.userAgent");
    };
    if (Foundation::Thread::isMainThread())
        evaluate();
    else
        Dispatch::Queue::main().sync(evaluate);
    return answer;
}

void TambletDeviceInfo::printEnvironmentInformationWithAppID(const std::optional<std::string>& appID) const
{
    auto manager = TambletSessionManager::sharedManager();
    Foundation::Dictionary sdk = sdkVersion();
    Foundation::Dictionary screen = screenInfo();
    TambletLog(Foundation::format("App ID: %@", appID.value_or("(null)")));
    TambletLog(Foundation::format("Testing mode: %@", testingMode().value_or("off")));
    TambletLog(
        Foundation::format("SDK Version: %@-%@", sdk["name"].stringValue(), sdk["version"].stringValue()));
    TambletLog(Foundation::format("OS Version: %@", UIKit::Device::currentDevice()->systemVersion()));
    // The two numbers: the major and minor parts of the application's version.
    std::string appVersion = appInfo()["app_version"].stringValue();
    std::vector<std::string> parts = Foundation::componentsSeparatedByString(appVersion, ".");
    int major = parts.empty() ? 0 : Foundation::intValue(parts[0]);
    int minor = parts.size() < 2 ? 0 : Foundation::intValue(parts[1]);
    TambletLog(Foundation::format("App Version: %@ (%i)(%i)", appVersion, major, minor));
    if (manager->latitudeAndLongitudeAreSet()) {
        Foundation::Dictionary social = userInfo();
        TambletLog(Foundation::format("User Location: (%7.4f°, %7.4f°) - Accuracy: ± %0.2f m",
                                      social["latitude"].doubleValue(), social["longitude"].doubleValue(),
                                      social["accuracy"].doubleValue()));
    }
    TambletLog(Foundation::format("ID for Vendor (IDFV): %@", identifierForVendor()));
    TambletLog(
        Foundation::format("ID for Advertising (IDFA): %@", identifierForAdvertising().value_or("(null)")));
    TambletLog(Foundation::format("Limit Ad Tracking: %@", limitAdTracking()));
    if (systemBefore("7.0"))
        TambletLog(Foundation::format("MAC Address: %@", macAddress().value_or("(null)")));
    TambletLog(Foundation::format("Model: %@", model().value_or("(null)")));
    TambletLog(Foundation::format("Connection: %@", connectionSpeed().value_or("(null)")));
    TambletLog(Foundation::format("Screen: %@,%@ (%@)", screen["width"].stringValue(),
                                  screen["height"].stringValue(), screen["scale"].stringValue()));
}
