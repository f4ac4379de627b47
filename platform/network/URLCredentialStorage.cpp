#include "platform/network/URLCredentialStorage.h"

#include "platform/foundation/NoDestructor.h"

namespace Foundation {

// Never destroyed: a request on a worker thread can read it while the process exits.
URLCredentialStorage& URLCredentialStorage::sharedCredentialStorage()
{
    static NoDestructor<URLCredentialStorage> storage;
    return *storage;
}

std::map<std::string, URLCredential>
URLCredentialStorage::credentialsForProtectionSpace(const URLProtectionSpace& space) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_spaces.find(space);
    return found == m_spaces.end() ? std::map<std::string, URLCredential>{} : found->second.byUser;
}

std::vector<std::pair<URLProtectionSpace, std::map<std::string, URLCredential>>>
URLCredentialStorage::allCredentials() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::pair<URLProtectionSpace, std::map<std::string, URLCredential>>> all;
    for (const auto& [space, entry] : m_spaces) {
        if (!entry.byUser.empty())
            all.emplace_back(space, entry.byUser);
    }
    return all;
}

void URLCredentialStorage::setCredential(const URLCredential& credential, const URLProtectionSpace& space)
{
    if (credential.persistence() == URLCredentialPersistence::None)
        return;
    std::lock_guard lock(m_mutex);
    m_spaces[space].byUser.insert_or_assign(credential.user(), credential);
}

void URLCredentialStorage::removeCredential(const URLCredential& credential, const URLProtectionSpace& space)
{
    std::lock_guard lock(m_mutex);
    auto found = m_spaces.find(space);
    if (found == m_spaces.end())
        return;
    found->second.byUser.erase(credential.user());
    if (found->second.defaultUser == credential.user())
        found->second.defaultUser.reset();
    if (found->second.byUser.empty())
        m_spaces.erase(found);
}

std::optional<URLCredential>
URLCredentialStorage::defaultCredentialForProtectionSpace(const URLProtectionSpace& space) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_spaces.find(space);
    if (found == m_spaces.end() || !found->second.defaultUser)
        return std::nullopt;
    auto credential = found->second.byUser.find(*found->second.defaultUser);
    if (credential == found->second.byUser.end())
        return std::nullopt;
    return credential->second;
}

void URLCredentialStorage::setDefaultCredential(const URLCredential& credential,
                                                const URLProtectionSpace& space)
{
    if (credential.persistence() == URLCredentialPersistence::None)
        return;
    std::lock_guard lock(m_mutex);
    SpaceEntry& entry = m_spaces[space];
    entry.byUser.insert_or_assign(credential.user(), credential);
    entry.defaultUser = credential.user();
}

} // namespace Foundation
