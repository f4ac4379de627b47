// The application's user defaults: small values kept across launches under string keys,
// persisted as a binary property list in Library/Preferences/<bundle id>.plist.
//
// Every defaults object of the application (the shared standardUserDefaults() and any made
// with make_shared) works on the same store, so a change made through one is seen at once
// through the others. The file is read on first use (one that is there but cannot be read is
// moved aside as "<bundle id>.broken-<date and time>.plist", said in one log line, and the values
// start from the defaults, never writing over it) and written by synchronize() (a
// temporary file, flushed, then renamed into place, so a crash leaves the old or the new
// file whole). synchronize() writes only when a value changed since the last write (setting
// a value the key already holds is no change), and each value is encoded once, when it is
// set, so a write re-encodes nothing and a large store costs little more than its bytes.
// synchronize() also takes in what another process wrote to the file since, keeping this
// process's own unsaved changes on top. A process that ends without synchronize() may lose
// its last changes, as on the phone.
//
// A lookup consults the application's values, then the global ones ("AppleLanguages",
// "AppleLocale", from Locale), then the registered defaults (volatile, never written).
// Values that a property list cannot hold (null, objects, text that is not UTF-8, also inside
// collections) are refused with a log line and the old value stays. Text holding a NUL is
// kept whole.
#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Foundation {

class UserDefaults {
public:
    static std::shared_ptr<UserDefaults> standardUserDefaults();
    // Synchronizes and forgets the shared object; the next call makes a new one (on the same store).
    static void resetStandardUserDefaults();

    // A new defaults object of the application (the store is shared by all of them).
    UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    Value objectForKey(std::string_view key) const;
    // A string, or a number's text; nothing otherwise.
    std::optional<std::string> stringForKey(std::string_view key) const;
    std::optional<Array> arrayForKey(std::string_view key) const;
    std::optional<Dictionary> dictionaryForKey(std::string_view key) const;
    std::optional<Data> dataForKey(std::string_view key) const;
    // Numbers and strings answer their conversion; anything else NO or 0.
    bool boolForKey(std::string_view key) const;
    int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    float floatForKey(std::string_view key) const;

    // A null value removes the key.
    void setObject(const Value& value, std::string_view key);
    void setBool(bool value, std::string_view key) { setObject(Value(value), key); }
    void setInteger(int64_t value, std::string_view key) { setObject(Value(value), key); }
    void setDouble(double value, std::string_view key) { setObject(Value(value), key); }
    void setFloat(float value, std::string_view key) { setObject(Value(value), key); }
    void removeObjectForKey(std::string_view key);

    // Adds the entries to the registration domain (replacing keys registered before).
    void registerDefaults(const Dictionary& defaults);
    // Every key visible through lookups, with the value a lookup answers.
    Dictionary dictionaryRepresentation() const;

    // Writes the values to disk (when anything changed); true on success.
    bool synchronize();

    // Tests only: called during synchronize() with the temporary file, once it is written and
    // flushed and before it replaces the store's file. Empty to remove.
    static void setBeforeReplaceHookForTesting(std::function<void(const std::string& temporaryPath)> hook);

private:
    class Store;
    static std::shared_ptr<Store> storeForPath(const std::string& path);
    std::shared_ptr<Store> m_store;
};

} // namespace Foundation
