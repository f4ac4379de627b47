// The keychain stand-in: items by name that outlive the process (a file read afresh), kept out
// of sight of others, and the stand-in's failure and absence switches.
#include "platform/services/Keychain.h"

#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

Foundation::Data bytes(std::string_view text)
{
    return Foundation::Data(text.data(), text.size());
}

TEST(KeychainTest, KeepsItemsByNameInAFileOnlyTheOwnerReads)
{
    using namespace Security;
    EXPECT_FALSE(Keychain::item("token"));
    EXPECT_EQ(Keychain::deleteItem("token"), errSecItemNotFound);
    EXPECT_EQ(Keychain::setItem("token", bytes("one")), errSecSuccess);
    EXPECT_EQ(Keychain::setItem("other", bytes("two")), errSecSuccess);
    EXPECT_EQ(Keychain::setItem("token", bytes("three")), errSecSuccess);
    ASSERT_TRUE(Keychain::item("token"));
    EXPECT_EQ(*Keychain::item("token"), bytes("three"));
    EXPECT_EQ(*Keychain::item("other"), bytes("two"));

    struct stat info {};
    ASSERT_EQ(::stat(Keychain::filePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Not in the user defaults, where the rest of the application keeps its settings.
    EXPECT_TRUE(Foundation::UserDefaults::standardUserDefaults()->objectForKey("token").isNull());

    EXPECT_EQ(Keychain::deleteItem("token"), errSecSuccess);
    EXPECT_FALSE(Keychain::item("token"));
    EXPECT_TRUE(Keychain::item("other"));
}

TEST(KeychainTest, CanBeToldToFailOrBeAbsentAndRecordsWhatWasAsked)
{
    using namespace Security;
    ASSERT_EQ(Keychain::setItem("token", bytes("one")), errSecSuccess);
    Keychain::setFailure(-25308);
    EXPECT_EQ(Keychain::setItem("token", bytes("two")), -25308);
    EXPECT_FALSE(Keychain::item("token"));
    Keychain::setFailure(std::nullopt);
    EXPECT_EQ(*Keychain::item("token"), bytes("one"));
    Keychain::setAbsent(true);
    EXPECT_EQ(Keychain::deleteItem("token"), errSecNotAvailable);
    Keychain::setAbsent(false);
    EXPECT_EQ(Keychain::requests(), (std::vector<std::string>{"set token", "set token", "item token",
                                                              "item token", "delete token"}));
}

} // namespace
