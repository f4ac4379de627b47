#include "sdk/hvx/support/HVXDevice.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/String.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AudioSession.h"
#include "platform/services/IdentifierManager.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Screen.h"
#include "sdk/hvx/support/HVXNumberUtilities.h"
#include "sdk/hvx/support/HVXSession.h"

#include <cstdlib>
#include <mutex>

namespace {

struct OnceValues {
    std::once_flag baseSdkOnce;
    std::optional<std::string> baseSdk;
    std::once_flag submodelOnce;
    std::string submodel;
    std::once_flag localeOnce;
    std::optional<std::string> locale;
    std::mutex identifierLock;
    std::optional<std::string> identifier;
};

OnceValues& onceValues()
{
    static Foundation::NoDestructor<OnceValues> s_values;
    return *s_values;
}

std::string floatText(double value)
{
    return HVXNumberUtilities::stringWithFloat(float(value)).value_or("");
}

} // namespace

std::shared_ptr<HVXDevice> HVXDevice::sharedInstance()
{
    static Foundation::NoDestructor<std::shared_ptr<HVXDevice>> s_device(std::make_shared<HVXDevice>());
    return *s_device;
}

void HVXDevice::getOSMajor(int32_t* major, int32_t* minor, int32_t* bugFix)
{
    std::vector<std::string> parts =
        Foundation::componentsSeparatedByString(sharedInstance()->osVersion(), ".");
    auto part = [&](size_t index) {
        return index < parts.size() ? int32_t(std::atoi(parts[index].c_str())) : 0;
    };
    if (major)
        *major = part(0);
    if (minor)
        *minor = part(1);
    if (bugFix)
        *bugFix = part(2);
}

bool HVXDevice::isOSAtLeastMajor(int32_t major, int32_t minor, int32_t bug)
{
    int32_t have[3];
    getOSMajor(&have[0], &have[1], &have[2]);
    const int32_t want[3] = {major, minor, bug};
    for (int i = 0; i < 3; ++i)
        if (have[i] != want[i])
            return have[i] > want[i];
    return true;
}

bool HVXDevice::osIsSupported()
{
    return isOSAtLeastMajor(4, 3, 0);
}

Foundation::Dictionary HVXDevice::parameters() const
{
    Foundation::Dictionary parameters;
    auto session = HVXSession::sharedInstance();
    if (deviceModel() == "iPad" && session->isPhoneIdiom())
        parameters.set("ios_ipadc", "1");
    parameters.set("ios_metadata", session->iTunesMetadata());
    if (auto sdk = baseSdkVersion())
        parameters.set("ios_base_sdk", *sdk);
    auto bundle = Foundation::Bundle::mainBundle();
    std::string appName;
    if (auto version = bundle->objectForInfoDictionaryKey("CFBundleVersion").optionalString())
        appName = *version + ".";
    appName += "iphone." + bundle->objectForInfoDictionaryKey("CFBundleIdentifier").stringValue();
    parameters.set("app_name", appName);
    // "ios_jb" is left out: this system keeps no device-state flag behind it.
    parameters.set("platform", deviceModel());
    parameters.set("submodel", deviceSubmodel());
    if (auto language = locale())
        parameters.set("hl", *language);
    parameters.set("u_audio", std::to_string(audioRoute()));
    parameters.set("u_so", isOrientationLandscape() ? "l" : "p");
    parameters.set("u_sd", floatText(screenDensity()));
    CGSize size = screenSize();
    parameters.set("u_w", floatText(size.width));
    parameters.set("u_h", floatText(size.height));
    Foundation::Dictionary open = canOpenURLs({"itms-books://", "kindle://home"});
    unsigned capabilities =
        (open["itms-books://"].boolValue() ? 1u : 0u) | (open["kindle://home"].boolValue() ? 2u : 0u);
    if (capabilities != 0)
        parameters.set("cap_bs", capabilities);
    return parameters;
}

std::optional<std::string> HVXDevice::baseSdkVersion() const
{
    OnceValues& values = onceValues();
    std::call_once(values.baseSdkOnce, [&] {
        auto bundle = Foundation::Bundle::mainBundle();
        auto name = bundle->objectForInfoDictionaryKey("DTSDKName").optionalString();
        if (!name)
            return;
        std::string version = *name;
        if (auto platform = bundle->objectForInfoDictionaryKey("DTPlatformName").optionalString())
            version = Foundation::replaceOccurrences(version, *platform, "");
        values.baseSdk = version;
    });
    return values.baseSdk;
}

Foundation::Dictionary HVXDevice::canOpenURLs(const std::vector<std::string>& texts) const
{
    Foundation::Dictionary answers;
    auto application = UIKit::Application::sharedApplication();
    for (const std::string& text : texts) {
        auto url = Foundation::URL::fromString(text);
        answers.set(text, url && application && application->canOpenURL(*url));
    }
    return answers;
}

std::string HVXDevice::osVersion() const
{
    return UIKit::Device::currentDevice()->systemVersion();
}

std::string HVXDevice::deviceIdentifier() const
{
    if (!isOSAtLeastMajor(6, 0, 0))
        return "";
    OnceValues& values = onceValues();
    std::lock_guard guard(values.identifierLock);
    if (values.identifier)
        return *values.identifier;
    auto manager = AdSupport::IdentifierManager::sharedManager();
    if (!manager)
        return "";
    values.identifier = HVXNumberUtilities::md5OfString(manager->advertisingIdentifier());
    return *values.identifier;
}

bool HVXDevice::deviceOptedOut() const
{
    if (!isOSAtLeastMajor(6, 0, 0))
        return false;
    auto manager = AdSupport::IdentifierManager::sharedManager();
    // Without the framework nothing says tracking is allowed.
    return !manager || !manager->isAdvertisingTrackingEnabled();
}

std::string HVXDevice::deviceModel() const
{
    return UIKit::Device::currentDevice()->model();
}

std::string HVXDevice::deviceSubmodel() const
{
    OnceValues& values = onceValues();
    std::call_once(values.submodelOnce, [&] { values.submodel = System::DeviceProfile::current().machine; });
    return values.submodel;
}

std::optional<std::string> HVXDevice::locale() const
{
    OnceValues& values = onceValues();
    std::call_once(values.localeOnce, [&] {
        auto languages = Foundation::UserDefaults::standardUserDefaults()->arrayForKey("AppleLanguages");
        if (languages && !languages->empty() && languages->front().isString())
            values.locale = Foundation::lowercase(languages->front().string());
    });
    return values.locale;
}

int32_t HVXDevice::audioRoute() const
{
    return audioRouteUsingAVAudioSession();
}

int32_t HVXDevice::audioRouteUsingAVAudioSession() const
{
    auto outputs = AVFoundation::AudioSession::sharedInstance()->currentRoute().outputs;
    if (outputs.empty())
        return HVXAudioRouteNone;
    if (outputs.size() > 1)
        return HVXAudioRouteOther;
    if (outputs.front().portType == AVFoundation::AudioSessionPortHeadphones)
        return HVXAudioRouteHeadphones;
    if (outputs.front().portType == AVFoundation::AudioSessionPortBuiltInSpeaker)
        return HVXAudioRouteSpeaker;
    return HVXAudioRouteOther;
}

bool HVXDevice::isOrientationLandscape() const
{
    auto application = UIKit::Application::sharedApplication();
    int orientation = application ? application->statusBarOrientation() : 1;
    return orientation == 3 || orientation == 4;
}

float HVXDevice::screenDensity() const
{
    auto screen = UIKit::Screen::mainScreen();
    return screen ? float(screen->scale()) : 1.0f;
}

CGSize HVXDevice::screenSize() const
{
    auto screen = UIKit::Screen::mainScreen();
    return screen ? screen->bounds().size : CGSize();
}
