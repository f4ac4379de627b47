// UIPasteboard: named pasteboards shared by every application of the device. A pasteboard
// holds a list of items, each a dictionary from a pasteboard type (a uniform type identifier,
// "public.utf8-plain-text", or any name an application picks) to a value. The single-value
// calls work on the first item; setting one replaces all items with one.
//
// Named pasteboards are made on request (or looked up without creating) and live as long as
// the process unless made persistent: a persistent one is a file in the device's pasteboard
// folder, `.kelmora-pasteboards` beside the app home (so every app home in one folder shares
// them, as applications on one device do), read afresh on each access so that what another
// application wrote shows. The general pasteboard is persistent from the start.
//
// As the platform reads them back, a text stored under a type that is not a text type comes
// back as its UTF-8 bytes (data), in the items as in the values.
//
// Pasteboards may be used from any thread; one lock serialises them.
//
//     auto board = UIKit::Pasteboard::pasteboardWithName("cadrellePB", true);
//     board->setPersistent(true);
//     board->setItems({Foundation::Dictionary{{"cadrelleCid", "42"}}});
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace UIKit {

inline constexpr const char* PasteboardNameGeneral = "com.apple.UIKit.pboard.general";
inline constexpr const char* PasteboardTypeText = "public.utf8-plain-text";
inline constexpr const char* PasteboardTypeURL = "public.url";

class Pasteboard : public Foundation::Named<Pasteboard, "UIPasteboard"> {
    class Key {
        friend class Pasteboard;
        Key() = default;
    };

public:
    static std::shared_ptr<Pasteboard> generalPasteboard();
    // The pasteboard of that name; when there is none, a new empty one with `create`, else
    // nothing.
    static std::shared_ptr<Pasteboard> pasteboardWithName(const std::string& name, bool create);
    // Removes the pasteboard and what it stored; objects still held keep their items in
    // memory only.
    static void removePasteboardWithName(const std::string& name);
    // Where persistent pasteboards are stored.
    static std::string storageDirectory();

    Pasteboard(Key, std::string name);

    const std::string& name() const { return m_name; }
    bool isPersistent() const;
    // Persistent: written to its file now and on every change; no longer: the file goes.
    void setPersistent(bool persistent);

    Foundation::Array items() const;
    void setItems(const Foundation::Array& items);
    int numberOfItems() const;

    // The first item's value for the type: its bytes (a text's UTF-8), or nothing.
    std::optional<Foundation::Data> dataForPasteboardType(std::string_view pasteboardType) const;
    // Null when the first item has no value for the type.
    Foundation::Value valueForPasteboardType(std::string_view pasteboardType) const;
    void setData(const Foundation::Data& data, const std::string& pasteboardType);
    void setValue(const Foundation::Value& value, const std::string& pasteboardType);

    std::optional<std::string> string() const;
    void setString(const std::string& string);
    std::optional<Foundation::URL> URL() const;
    void setURL(const Foundation::URL& url);

private:
    // Under the lock: the items as stored (read from the file when persistent).
    Foundation::Array loadItems() const;
    void storeItems(Foundation::Array items);
    std::string filePath() const;

    std::string m_name;
    Foundation::Array m_items;
    bool m_persistent = false;
};

} // namespace UIKit
