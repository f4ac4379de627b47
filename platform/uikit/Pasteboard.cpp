#include "platform/uikit/Pasteboard.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/String.h"

#include <array>
#include <filesystem>
#include <map>
#include <mutex>

namespace UIKit {

namespace {

constexpr const char* kItemsKey = "items";

// The types whose texts read back as texts.
constexpr std::array kTextTypes = {
    "public.text", "public.plain-text", "public.utf8-plain-text", "public.utf16-plain-text",
    "public.url",  "public.file-url"};

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Pasteboard>, std::less<>> boards;
};

Registry& registry()
{
    static Foundation::NoDestructor<Registry> s_registry;
    return *s_registry;
}

bool isTextType(std::string_view type)
{
    for (const char* text : kTextTypes)
        if (type == text)
            return true;
    return false;
}

// A value as the platform hands it back: texts under other types as their bytes.
Foundation::Value readBack(std::string_view type, const Foundation::Value& value)
{
    if (value.isString() && !isTextType(type))
        return Foundation::Data::fromString(value.string());
    return value;
}

std::string pathFor(const std::string& name)
{
    return Pasteboard::storageDirectory() + "/" + Foundation::percentEscape(name, "._-") + ".plist";
}

std::optional<Foundation::Array> readFile(const std::string& path)
{
    auto stored = Foundation::PropertyList::fromFile(path);
    if (!stored || !stored->isDictionary() || !(*stored)[kItemsKey].isArray())
        return std::nullopt;
    return (*stored)[kItemsKey].array();
}

} // namespace

std::string Pasteboard::storageDirectory()
{
    return Foundation::Sandbox::deviceDirectory("pasteboards");
}

std::shared_ptr<Pasteboard> Pasteboard::generalPasteboard()
{
    auto board = pasteboardWithName(PasteboardNameGeneral, true);
    std::lock_guard lock(registry().mutex);
    board->m_persistent = true;
    return board;
}

std::shared_ptr<Pasteboard> Pasteboard::pasteboardWithName(const std::string& name, bool create)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.boards.find(name); it != r.boards.end())
        return it->second;
    // Another application may have left it: a persistent one is on file.
    auto stored = readFile(pathFor(name));
    if (!stored && !create)
        return nullptr;
    auto board = std::make_shared<Pasteboard>(Key(), name);
    if (stored) {
        board->m_persistent = true;
        board->m_items = std::move(*stored);
    }
    r.boards.emplace(name, board);
    return board;
}

void Pasteboard::removePasteboardWithName(const std::string& name)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.boards.find(name); it != r.boards.end()) {
        it->second->m_persistent = false;
        r.boards.erase(it);
    }
    std::error_code ignored;
    std::filesystem::remove(pathFor(name), ignored);
}

Pasteboard::Pasteboard(Key, std::string name) : m_name(std::move(name)) {}

std::string Pasteboard::filePath() const
{
    return pathFor(m_name);
}

bool Pasteboard::isPersistent() const
{
    std::lock_guard lock(registry().mutex);
    return m_persistent;
}

void Pasteboard::setPersistent(bool persistent)
{
    std::lock_guard lock(registry().mutex);
    if (persistent == m_persistent)
        return;
    if (persistent) {
        m_persistent = true;
        storeItems(m_items);
        return;
    }
    m_items = loadItems();
    m_persistent = false;
    std::error_code ignored;
    std::filesystem::remove(filePath(), ignored);
}

Foundation::Array Pasteboard::loadItems() const
{
    if (!m_persistent)
        return m_items;
    auto stored = readFile(filePath());
    return stored ? *stored : m_items;
}

void Pasteboard::storeItems(Foundation::Array items)
{
    m_items = std::move(items);
    if (!m_persistent)
        return;
    auto bytes = Foundation::PropertyList::toData(Foundation::Dictionary{{kItemsKey, m_items}});
    if (!bytes)
        return; // values a file cannot hold stay in this process only
    std::error_code ignored;
    std::filesystem::create_directories(storageDirectory(), ignored);
    bytes->writeToFile(filePath(), true);
}

// Items.

Foundation::Array Pasteboard::items() const
{
    std::lock_guard lock(registry().mutex);
    Foundation::Array items = loadItems();
    for (auto& item : items) {
        if (!item.isDictionary())
            continue;
        Foundation::Dictionary shown;
        for (const auto& [type, value] : item.dictionary())
            shown.set(type, readBack(type, value));
        item = std::move(shown);
    }
    return items;
}

void Pasteboard::setItems(const Foundation::Array& items)
{
    std::lock_guard lock(registry().mutex);
    storeItems(items);
}

int Pasteboard::numberOfItems() const
{
    std::lock_guard lock(registry().mutex);
    return int(loadItems().size());
}

// The first item.

Foundation::Value Pasteboard::valueForPasteboardType(std::string_view pasteboardType) const
{
    std::lock_guard lock(registry().mutex);
    auto items = loadItems();
    if (items.empty())
        return {};
    return readBack(pasteboardType, items.front()[pasteboardType]);
}

std::optional<Foundation::Data> Pasteboard::dataForPasteboardType(std::string_view pasteboardType) const
{
    auto value = valueForPasteboardType(pasteboardType);
    if (value.isData())
        return value.data();
    if (value.isString())
        return Foundation::Data::fromString(value.string());
    return std::nullopt;
}

void Pasteboard::setValue(const Foundation::Value& value, const std::string& pasteboardType)
{
    setItems({Foundation::Dictionary{{pasteboardType, value}}});
}

void Pasteboard::setData(const Foundation::Data& data, const std::string& pasteboardType)
{
    setValue(data, pasteboardType);
}

std::optional<std::string> Pasteboard::string() const
{
    auto value = valueForPasteboardType(PasteboardTypeText);
    return value.isString() ? std::optional(value.string()) : std::nullopt;
}

void Pasteboard::setString(const std::string& string)
{
    setValue(string, PasteboardTypeText);
}

std::optional<Foundation::URL> Pasteboard::URL() const
{
    auto value = valueForPasteboardType(PasteboardTypeURL);
    return value.isString() ? Foundation::URL::fromString(value.string()) : std::nullopt;
}

void Pasteboard::setURL(const Foundation::URL& url)
{
    setValue(url.absoluteString(), PasteboardTypeURL);
}

} // namespace UIKit
