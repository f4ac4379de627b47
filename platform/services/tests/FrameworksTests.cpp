// The stand-in frameworks as code on the phone meets them: a bundle by the framework's path,
// loaded, and its classes found by name; the advertising framework loads only while its
// identifier is there.
#include "platform/services/Frameworks.h"

#include "platform/foundation/Bundle.h"
#include "platform/runtime/Class.h"
#include "platform/services/IdentifierManager.h"
#include "platform/services/TelephonyNetworkInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameworksTest, TelephonyLoadsByPathAndMakesItsNetworkInformation)
{
    EXPECT_EQ(Foundation::Bundle::bundleWithPath(Services::CoreTelephonyFrameworkPath), nullptr);
    Services::registerFrameworks();
    auto bundle =
        Foundation::Bundle::bundleWithPath(std::string(Services::CoreTelephonyFrameworkPath).append("/"));
    ASSERT_TRUE(bundle);
    EXPECT_FALSE(bundle->isLoaded());
    ASSERT_TRUE(bundle->load());
    CoreTelephony::TelephonyNetworkInfo::setCarrierNameOverride(std::optional<std::string>("Kelnet"));
    auto info = std::dynamic_pointer_cast<CoreTelephony::TelephonyNetworkInfo>(
        Runtime::instantiate("CTTelephonyNetworkInfo"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->subscriberCellularProvider()->carrierName(), "Kelnet");
}

TEST(FrameworksTest, AdvertisingFrameworkLoadsOnlyWithItsIdentifier)
{
    Services::registerFrameworks();
    EXPECT_FALSE(Foundation::Bundle::bundleWithPath(Services::AdSupportFrameworkPath)->load());
    AdSupport::IdentifierManager::install("1E2DFA89-496A-47FD-9941-DF1FC4E6484A");
    EXPECT_TRUE(Foundation::Bundle::bundleWithPath(Services::AdSupportFrameworkPath)->load());
    EXPECT_TRUE(Runtime::classNamed("ASIdentifierManager"));
}

} // namespace
