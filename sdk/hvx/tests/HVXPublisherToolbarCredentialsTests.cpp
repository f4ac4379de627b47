#include "sdk/hvx/views/HVXPublisherToolbarCredentials.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Keychain.h"

#include <gtest/gtest.h>

namespace {

Foundation::Dictionary sample()
{
    Foundation::Dictionary credentials;
    credentials.set("token", Foundation::Value("s3cr3t"));
    credentials.set("anything at all", Foundation::Value("kept"));
    return credentials;
}

TEST(HVXPublisherToolbarCredentialsTest, LiveInAKeychainItemOfTheirNameNotInTheUserDefaults)
{
    EXPECT_FALSE(HVXPublisherToolbarCredentials::hasToolbarCredentials());
    HVXPublisherToolbarCredentials credentials;
    EXPECT_FALSE(credentials.credentials());
    ASSERT_TRUE(credentials.storeCredentials(sample()));
    EXPECT_TRUE(HVXPublisherToolbarCredentials::hasToolbarCredentials());

    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    defaults->synchronize();
    EXPECT_TRUE(defaults->objectForKey(HVXPublisherToolbarCredentials::StorageKey).isNull());
    auto item = Security::Keychain::item(HVXPublisherToolbarCredentials::StorageKey);
    ASSERT_TRUE(item);
    auto stored = Foundation::PropertyList::fromData(*item);
    ASSERT_TRUE(stored && stored->isDictionary());
    EXPECT_EQ(stored->dictionary(), sample());

    // A later object (as in a later launch) reads them back.
    EXPECT_EQ(HVXPublisherToolbarCredentials().credentials(), sample());

    credentials.clearCredentials();
    EXPECT_FALSE(credentials.credentials());
    EXPECT_FALSE(HVXPublisherToolbarCredentials::hasToolbarCredentials());
}

TEST(HVXPublisherToolbarCredentialsTest, ACopyLeftInTheUserDefaultsMovesIntoTheKeychain)
{
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    defaults->setObject(Foundation::Value(sample()), HVXPublisherToolbarCredentials::StorageKey);
    defaults->synchronize();
    EXPECT_TRUE(HVXPublisherToolbarCredentials::hasToolbarCredentials());
    EXPECT_TRUE(defaults->objectForKey(HVXPublisherToolbarCredentials::StorageKey).isNull());
    EXPECT_EQ(HVXPublisherToolbarCredentials().credentials(), sample());
}

TEST(HVXPublisherToolbarCredentialsTest, AKeychainThatRefusesKeepsNothing)
{
    Security::Keychain::setFailure(Security::errSecNotAvailable);
    HVXPublisherToolbarCredentials credentials;
    EXPECT_FALSE(credentials.storeCredentials(sample()));
    Security::Keychain::setFailure(std::nullopt);
    EXPECT_FALSE(HVXPublisherToolbarCredentials::hasToolbarCredentials());
}

} // namespace
