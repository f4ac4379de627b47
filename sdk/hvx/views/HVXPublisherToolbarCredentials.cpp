#include "sdk/hvx/views/HVXPublisherToolbarCredentials.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Keychain.h"
#include "sdk/hvx/support/HVXMacros.h"

namespace {

bool write(const Foundation::Dictionary& credentials)
{
    auto data = Foundation::PropertyList::toData(Foundation::Value(credentials));
    return data && Security::Keychain::setItem(HVXPublisherToolbarCredentials::StorageKey, *data) ==
                       Security::errSecSuccess;
}

// Moves a copy kept in the user defaults by an older build into the keychain, and drops it
// from the defaults whatever the keychain answered: a secret must not stay readable there.
void moveFromUserDefaults()
{
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    auto stale = defaults->objectForKey(HVXPublisherToolbarCredentials::StorageKey);
    if (stale.isNull())
        return;
    if (stale.isDictionary() && !Security::Keychain::item(HVXPublisherToolbarCredentials::StorageKey))
        write(stale.dictionary());
    defaults->removeObjectForKey(HVXPublisherToolbarCredentials::StorageKey);
    defaults->synchronize();
}

std::optional<Foundation::Dictionary> stored()
{
    std::lock_guard lock(HVXPublisherToolbarCredentials::credentialsLock());
    moveFromUserDefaults();
    auto data = Security::Keychain::item(HVXPublisherToolbarCredentials::StorageKey);
    if (!data)
        return std::nullopt;
    auto value = Foundation::PropertyList::fromData(*data);
    if (!value || !value->isDictionary())
        return std::nullopt;
    return value->dictionary();
}

} // namespace

bool HVXPublisherToolbarCredentials::hasToolbarCredentials()
{
    return stored().has_value();
}

std::mutex& HVXPublisherToolbarCredentials::credentialsLock()
{
    static Foundation::NoDestructor<std::mutex> s_lock;
    return *s_lock;
}

HVXPublisherToolbarCredentials::HVXPublisherToolbarCredentials() : m_credentials(stored()) {}

bool HVXPublisherToolbarCredentials::storeCredentials(const Foundation::Dictionary& credentials)
{
    std::lock_guard lock(credentialsLock());
    m_credentials = credentials;
    if (write(credentials))
        return true;
    HVXMacros::pubLog("The publisher toolbar's credentials could not be stored");
    return false;
}

void HVXPublisherToolbarCredentials::clearCredentials()
{
    std::lock_guard lock(credentialsLock());
    Security::Keychain::deleteItem(StorageKey);
    m_credentials.reset();
}
