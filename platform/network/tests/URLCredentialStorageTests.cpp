#include "platform/network/URLCredentialStorage.h"

#include <gtest/gtest.h>

using Foundation::URLCredential;
using Foundation::URLCredentialPersistence;
using Foundation::URLCredentialStorage;
using Foundation::URLProtectionSpace;

namespace {

TEST(URLCredentialStorageTest, KeepsCredentialsAndDefaultsPerSpace)
{
    URLCredentialStorage& storage = URLCredentialStorage::sharedCredentialStorage();
    auto server = URLProtectionSpace::server("Example.com", 443, "HTTPS", "realm");
    auto sameServer = URLProtectionSpace::server("example.com", 443, "https", "realm");
    auto otherRealm = URLProtectionSpace::server("example.com", 443, "https", "other");
    auto proxy =
        URLProtectionSpace::proxy("example.com", 443, Foundation::URLProtectionSpaceHTTPSProxy, "realm");

    URLCredential alice("alice", "a1", URLCredentialPersistence::Permanent);
    URLCredential bob("bob", "b1", URLCredentialPersistence::ForSession);
    storage.setCredential(alice, server);
    storage.setDefaultCredential(bob, sameServer);
    storage.setCredential(URLCredential("eve", "e", URLCredentialPersistence::None), server);

    EXPECT_EQ(storage.credentialsForProtectionSpace(server).size(), 2u);
    EXPECT_EQ(storage.defaultCredentialForProtectionSpace(server), bob);
    EXPECT_FALSE(storage.defaultCredentialForProtectionSpace(otherRealm));
    EXPECT_FALSE(storage.defaultCredentialForProtectionSpace(proxy));

    storage.setDefaultCredential(URLCredential("carol", "c", URLCredentialPersistence::Permanent), proxy);
    EXPECT_EQ(storage.defaultCredentialForProtectionSpace(proxy)->user(), "carol");
    EXPECT_EQ(storage.allCredentials().size(), 2u);

    storage.removeCredential(URLCredential("bob", std::nullopt, URLCredentialPersistence::None), server);
    EXPECT_FALSE(storage.defaultCredentialForProtectionSpace(server));
    EXPECT_EQ(storage.credentialsForProtectionSpace(server).begin()->second, alice);
}

} // namespace
