// The framework bundles the stand-ins play, by the paths code on the phone loads them from:
// "/System/Library/Frameworks/CoreTelephony.framework" (its classes "CTTelephonyNetworkInfo"
// and "CTCarrier") and "/System/Library/Frameworks/AdSupport.framework" ("ASIdentifierManager",
// which loads only while the advertising identifier is present, see IdentifierManager.h).
//
//     Services::registerFrameworks();
//     auto bundle = Foundation::Bundle::bundleWithPath(Services::CoreTelephonyFrameworkPath);
//     if (bundle && bundle->load())
//         auto info = Runtime::instantiate("CTTelephonyNetworkInfo");
#pragma once

namespace Services {

inline constexpr const char* CoreTelephonyFrameworkPath =
    "/System/Library/Frameworks/CoreTelephony.framework";
inline constexpr const char* AdSupportFrameworkPath = "/System/Library/Frameworks/AdSupport.framework";

// Registers both framework paths with Foundation::Bundle (again is harmless).
void registerFrameworks();

} // namespace Services
