#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/FileWriting.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/detail/BinaryPropertyList.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace Foundation {

namespace {

// What identifies one version of the file: a rename puts a new inode in place.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t mtimeSeconds = 0;
    int64_t mtimeNanoseconds = 0;

    static FileStamp of(const std::string& path)
    {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            return {};
        return {
            true, st.st_dev, st.st_ino, st.st_size, int64_t(st.st_mtim.tv_sec), int64_t(st.st_mtim.tv_nsec)};
    }
    bool operator==(const FileStamp&) const = default;
};

std::mutex s_hookMutex;
std::function<void(const std::string&)> s_beforeReplaceHook;

// Replaces the domain's file (readable by its owner only), making its folder first.
bool replaceDomainFile(const std::string& path, const Data& data)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard lock(s_hookMutex);
        hook = s_beforeReplaceHook;
    }
    return replaceFile(path, data.bytes(), data.length(), 0600, hook);
}

std::optional<Dictionary> readDomain(const std::string& path)
{
    auto plist = PropertyList::fromFile(path);
    if (!plist || !plist->isDictionary())
        return std::nullopt;
    return plist->dictionary();
}

// The global domain's entries the system reads: the user's languages and locale.
std::optional<Value> globalValue(std::string_view key)
{
    if (key == "AppleLanguages") {
        Array languages;
        for (auto& language : Locale::preferredLanguages())
            languages.emplace_back(std::move(language));
        return Value(std::move(languages));
    }
    if (key == "AppleLocale")
        return Value(Locale::currentLocaleIdentifier());
    return std::nullopt;
}

} // namespace

class UserDefaults::Store {
public:
    explicit Store(std::string path) : m_path(std::move(path)) {}

    std::optional<Value> persistentValue(std::string_view key)
    {
        std::lock_guard lock(m_mutex);
        loadIfNeeded();
        if (const Value* v = m_values.find(key))
            return *v;
        return std::nullopt;
    }

    std::optional<Value> registeredValue(std::string_view key)
    {
        std::lock_guard lock(m_mutex);
        if (const Value* v = m_registered.find(key))
            return *v;
        return std::nullopt;
    }

    // Sets the value with its encoded entry, or removes the key (nothing).
    void set(std::string_view key, std::optional<Value> value,
             std::optional<BinaryPropertyList::Fragment> entry)
    {
        std::lock_guard lock(m_mutex);
        loadIfNeeded();
        std::optional<size_t> at = m_values.indexOf(key);
        if (value) {
            m_values.set(std::string(key), *value);
            if (!at) {
                m_entries.push_back(std::move(*entry));
                m_dirty = true;
            } else if (!(m_entries[*at] == *entry)) {
                // A value that encodes as the one written before changes nothing on disk.
                m_entries[*at] = std::move(*entry);
                m_dirty = true;
            }
        } else if (at) {
            m_values.remove(key);
            m_entries.erase(m_entries.begin() + std::ptrdiff_t(*at));
            m_dirty = true;
        }
        m_pending[std::string(key)] = std::move(value);
    }

    void registerDefaults(const Dictionary& defaults)
    {
        std::lock_guard lock(m_mutex);
        m_registered.merge(defaults);
    }

    // The registration domain and the application's values.
    std::pair<Dictionary, Dictionary> domains()
    {
        std::lock_guard lock(m_mutex);
        loadIfNeeded();
        return {m_registered, m_values};
    }

    bool synchronize()
    {
        std::lock_guard lock(m_mutex);
        loadIfNeeded();
        FileStamp current = FileStamp::of(m_path);
        if (current != m_stamp) {
            // Another process wrote the file: its values, then this process's changes on top. A
            // file that cannot be read leaves what this process holds.
            if (auto disk = current.exists ? readDomain(m_path) : Dictionary()) {
                m_values = std::move(*disk);
                for (const auto& [key, value] : m_pending) {
                    if (value)
                        m_values.set(key, *value);
                    else
                        m_values.remove(key);
                }
                m_entries.assign(m_values.size(), {});
                m_dirty = !m_pending.empty();
            }
            m_stamp = current;
        }
        if (m_dirty) {
            auto bytes = encodedValues();
            if (!bytes || !replaceDomainFile(m_path, *bytes))
                return false;
            m_stamp = FileStamp::of(m_path);
            m_dirty = false;
        }
        m_pending.clear();
        return true;
    }

private:
    void loadIfNeeded()
    {
        if (m_loaded)
            return;
        m_loaded = true;
        m_stamp = FileStamp::of(m_path);
        if (auto disk = m_stamp.exists ? readDomain(m_path) : std::nullopt)
            m_values = std::move(*disk);
        else if (m_stamp.exists)
            setAsideUnreadable();
        m_entries.assign(m_values.size(), {});
    }

    // A file that is there and cannot be read as preferences is kept aside, never written over,
    // and said once; the values start from the defaults, as on a first launch.
    void setAsideUnreadable()
    {
        ErrorPtr error;
        if (auto aside = FileManager::defaultManager().moveItemAsideAsBroken(m_path, {}, &error)) {
            log("UserDefaults: the preferences file %@ could not be read: moved it aside to %@ and started "
                "from the defaults",
                m_path, *aside);
            m_stamp = FileStamp::of(m_path);
        } else {
            log("UserDefaults: the preferences file %@ could not be read, nor moved aside (%@): starting "
                "from "
                "the defaults",
                m_path, Value(error));
        }
    }

    // The whole file: each key's entry as encoded when it was set (or first written), so a
    // write encodes only what changed since.
    std::optional<Data> encodedValues()
    {
        std::vector<const BinaryPropertyList::Fragment*> entries;
        entries.reserve(m_entries.size());
        size_t i = 0;
        for (const auto& [key, value] : m_values) {
            BinaryPropertyList::Fragment& entry = m_entries[i++];
            if (entry.empty()) {
                auto encoded = BinaryPropertyList::Fragment::ofEntry(key, value);
                if (!encoded)
                    return std::nullopt;
                entry = std::move(*encoded);
            }
            entries.push_back(&entry);
        }
        return BinaryPropertyList::writeDictionary(entries);
    }

    std::mutex m_mutex;
    const std::string m_path;
    bool m_loaded = false;
    FileStamp m_stamp;
    Dictionary m_values;
    Dictionary m_registered;
    // The encoded entry of each value, in the values' order (empty until it is encoded).
    std::vector<BinaryPropertyList::Fragment> m_entries;
    // Whether the values differ from what the file held when it was last written or read.
    bool m_dirty = false;
    // Keys changed since the last synchronize (nothing: removed), put back on top of what
    // another process wrote.
    std::map<std::string, std::optional<Value>> m_pending;
};

namespace {
std::mutex s_standardMutex;
// Never destroyed: threads still at work while the process exits read it.
NoDestructor<std::shared_ptr<UserDefaults>> s_standard;
} // namespace

std::shared_ptr<UserDefaults::Store> UserDefaults::storeForPath(const std::string& path)
{
    static std::mutex mutex;
    // Stores live as long as the process, so unsaved changes outlive every defaults object.
    static NoDestructor<std::map<std::string, std::shared_ptr<Store>>> s_stores;
    std::lock_guard lock(mutex);
    auto& store = (*s_stores)[path];
    if (!store)
        store = std::make_shared<Store>(path);
    return store;
}

UserDefaults::UserDefaults()
{
    std::string identifier = Bundle::mainBundle()->bundleIdentifier();
    if (identifier.empty())
        identifier = "kelmora";
    m_store = storeForPath(Sandbox::preferencesDirectory() + "/" + identifier + ".plist");
}

std::shared_ptr<UserDefaults> UserDefaults::standardUserDefaults()
{
    std::lock_guard lock(s_standardMutex);
    if (!*s_standard)
        *s_standard = std::make_shared<UserDefaults>();
    return *s_standard;
}

void UserDefaults::resetStandardUserDefaults()
{
    std::shared_ptr<UserDefaults> old;
    {
        std::lock_guard lock(s_standardMutex);
        old = std::move(*s_standard);
    }
    if (old)
        old->synchronize();
}

Value UserDefaults::objectForKey(std::string_view key) const
{
    if (auto v = m_store->persistentValue(key))
        return std::move(*v);
    if (auto v = globalValue(key))
        return std::move(*v);
    if (auto v = m_store->registeredValue(key))
        return std::move(*v);
    return {};
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const
{
    Value v = objectForKey(key);
    if (v.isString())
        return v.string();
    if (v.isNumber())
        return v.stringValue();
    return std::nullopt;
}

std::optional<Array> UserDefaults::arrayForKey(std::string_view key) const
{
    Value v = objectForKey(key);
    if (!v.isArray())
        return std::nullopt;
    return v.array();
}

std::optional<Dictionary> UserDefaults::dictionaryForKey(std::string_view key) const
{
    Value v = objectForKey(key);
    if (!v.isDictionary())
        return std::nullopt;
    return v.dictionary();
}

std::optional<Data> UserDefaults::dataForKey(std::string_view key) const
{
    Value v = objectForKey(key);
    if (!v.isData())
        return std::nullopt;
    return v.data();
}

bool UserDefaults::boolForKey(std::string_view key) const
{
    Value v = objectForKey(key);
    return v.answersNumericValue() && v.boolValue();
}

int64_t UserDefaults::integerForKey(std::string_view key) const
{
    Value v = objectForKey(key);
    return v.answersNumericValue() ? v.integerValue() : 0;
}

double UserDefaults::doubleForKey(std::string_view key) const
{
    Value v = objectForKey(key);
    return v.answersNumericValue() ? v.doubleValue() : 0.0;
}

float UserDefaults::floatForKey(std::string_view key) const
{
    Value v = objectForKey(key);
    return v.answersNumericValue() ? v.floatValue() : 0.0f;
}

void UserDefaults::setObject(const Value& value, std::string_view key)
{
    if (value.isNull()) {
        removeObjectForKey(key);
        return;
    }
    // Encoded here, once: the check that the key and value fit a property list, and what
    // synchronize() writes.
    auto entry = BinaryPropertyList::Fragment::ofEntry(key, value);
    if (!entry) {
        log("Attempt to set a non-property-list object %@ as an NSUserDefaults/CFPreferences value for key "
            "%@",
            value, key);
        return;
    }
    m_store->set(key, value, std::move(entry));
}

void UserDefaults::removeObjectForKey(std::string_view key)
{
    m_store->set(key, std::nullopt, std::nullopt);
}

void UserDefaults::registerDefaults(const Dictionary& defaults)
{
    m_store->registerDefaults(defaults);
}

Dictionary UserDefaults::dictionaryRepresentation() const
{
    auto [registered, values] = m_store->domains();
    Dictionary out = std::move(registered);
    for (const char* key : {"AppleLanguages", "AppleLocale"})
        out.set(key, *globalValue(key));
    out.merge(values);
    return out;
}

bool UserDefaults::synchronize()
{
    return m_store->synchronize();
}

void UserDefaults::setBeforeReplaceHookForTesting(std::function<void(const std::string&)> hook)
{
    std::lock_guard lock(s_hookMutex);
    s_beforeReplaceHook = std::move(hook);
}

} // namespace Foundation
