#include "platform/services/Keychain.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"

#include <mutex>
#include <sys/stat.h>

namespace Security {

namespace {

struct State {
    std::mutex mutex;
    std::optional<OSStatus> failure;
    bool absent = false;
    std::vector<std::string> requests;
};

State& state()
{
    static Foundation::NoDestructor<State> s_state;
    return *s_state;
}

// The status every call answers before it looks at the items, if any.
std::optional<OSStatus> refusal(State& s)
{
    if (s.absent)
        return errSecNotAvailable;
    return s.failure;
}

Foundation::Dictionary readItems()
{
    auto value = Foundation::PropertyList::fromFile(Keychain::filePath());
    if (value && value->isDictionary())
        return value->dictionary();
    return {};
}

bool writeItems(const Foundation::Dictionary& items)
{
    auto path = Keychain::filePath();
    auto folder = path.substr(0, path.rfind('/'));
    if (!Foundation::FileManager::defaultManager().createDirectoryAtPath(folder, true))
        return false;
    auto data = Foundation::PropertyList::toData(Foundation::Value(items));
    if (!data || !data->writeToFile(path, true))
        return false;
    ::chmod(path.c_str(), 0600);
    return true;
}

} // namespace

std::string Keychain::filePath()
{
    return Foundation::Sandbox::libraryDirectory() + "/Keychains/items.plist";
}

std::optional<Foundation::Data> Keychain::item(const std::string& name)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.requests.push_back("item " + name);
    if (refusal(s))
        return std::nullopt;
    auto items = readItems();
    const auto* found = items.find(name);
    if (!found || !found->isData())
        return std::nullopt;
    return found->data();
}

OSStatus Keychain::setItem(const std::string& name, const Foundation::Data& data)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.requests.push_back("set " + name);
    if (auto status = refusal(s))
        return *status;
    auto items = readItems();
    items.set(name, Foundation::Value(data));
    return writeItems(items) ? errSecSuccess : errSecIO;
}

OSStatus Keychain::deleteItem(const std::string& name)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.requests.push_back("delete " + name);
    if (auto status = refusal(s))
        return *status;
    auto items = readItems();
    if (!items.find(name))
        return errSecItemNotFound;
    items.remove(name);
    return writeItems(items) ? errSecSuccess : errSecIO;
}

void Keychain::setFailure(std::optional<OSStatus> status)
{
    std::lock_guard lock(state().mutex);
    state().failure = status;
}

void Keychain::setAbsent(bool absent)
{
    std::lock_guard lock(state().mutex);
    state().absent = absent;
}

std::vector<std::string> Keychain::requests()
{
    std::lock_guard lock(state().mutex);
    return state().requests;
}

} // namespace Security
