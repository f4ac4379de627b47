// The platform's credential store: credentials filed by protection space and user name,
// with at most one default credential per space (the one offered without asking). The
// request library saves the credentials that worked as the default of their space and
// looks them up there before it asks anyone.
//
// The store lives in memory for the process only (the platform kept permanent credentials
// in the keychain across launches; nothing here needs that). A credential with persistence
// None is never stored. Safe to use from any thread.
#pragma once

#include "platform/network/URLCredential.h"
#include "platform/network/URLProtectionSpace.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Foundation {

class URLCredentialStorage {
public:
    static URLCredentialStorage& sharedCredentialStorage();

    URLCredentialStorage() = default;
    URLCredentialStorage(const URLCredentialStorage&) = delete;
    URLCredentialStorage& operator=(const URLCredentialStorage&) = delete;

    // The space's credentials by user name.
    std::map<std::string, URLCredential> credentialsForProtectionSpace(const URLProtectionSpace& space) const;
    // Every space that holds credentials, with them.
    std::vector<std::pair<URLProtectionSpace, std::map<std::string, URLCredential>>> allCredentials() const;

    // Files the credential under its user name, replacing one with the same name.
    void setCredential(const URLCredential& credential, const URLProtectionSpace& space);
    // Removes the credential with that user name (and its default role).
    void removeCredential(const URLCredential& credential, const URLProtectionSpace& space);

    std::optional<URLCredential> defaultCredentialForProtectionSpace(const URLProtectionSpace& space) const;
    // Files the credential and makes it the space's default.
    void setDefaultCredential(const URLCredential& credential, const URLProtectionSpace& space);

private:
    struct SpaceEntry {
        std::map<std::string, URLCredential> byUser;
        std::optional<std::string> defaultUser;
    };

    mutable std::mutex m_mutex;
    std::unordered_map<URLProtectionSpace, SpaceEntry> m_spaces;
};

} // namespace Foundation
