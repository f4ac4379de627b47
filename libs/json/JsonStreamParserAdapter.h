// Turns a stream parser's events into value trees: arrays become Foundation::Array values,
// objects Foundation::Dictionary values (in document order; a key that occurs twice keeps
// its later value), and every finished outer-most value goes to the adapter's delegate.
// With levelsToSkip N the outer N levels are not built: each value one level below them is
// handed to the delegate as it completes (a way to stream the items of a huge array).
#pragma once

#include "libs/json/JsonStreamParserAdapterDelegate.h"
#include "libs/json/JsonStreamParserDelegate.h"

#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// The stream parser calls the adapter's events directly (it is final, so they need no virtual
// call), which is how the one-call parser's documents are built.
class JsonStreamParserAdapter final : public JsonStreamParserDelegate {
public:
    enum class ContainerType : int32_t { None = 0, Array = 1, Object = 2 };

    JsonStreamParserAdapter();

    void parserFoundObjectStart(JsonStreamParser&) override { open(ContainerType::Object); }
    void parserFoundObjectKey(JsonStreamParser&, std::string&& key) override
    {
        if (m_currentType != ContainerType::Object)
            return;
        m_pendingKey = std::move(key);
        m_stack.back().key = KeyState::Held;
    }
    void parserFoundObjectEnd(JsonStreamParser& parser) override { close(parser); }
    void parserFoundArrayStart(JsonStreamParser&) override { open(ContainerType::Array); }
    void parserFoundArrayEnd(JsonStreamParser& parser) override { close(parser); }
    void parserFoundBoolean(JsonStreamParser& parser, bool value) override { place(parser, value); }
    void parserFoundNull(JsonStreamParser& parser) override { place(parser, nullptr); }
    void parserFoundNumber(JsonStreamParser& parser, Foundation::Value&& number) override
    {
        place(parser, std::move(number));
    }
    void parserFoundString(JsonStreamParser& parser, std::string&& string) override
    {
        place(parser, std::move(string));
    }

    // Closes the innermost container being built; the one around it becomes current.
    void pop();
    // Places a finished value: in the open array, under the pending key of the open object,
    // or, with no container open, with the delegate.
    void parserFound(JsonStreamParser& parser, Foundation::Value value) { place(parser, std::move(value)); }

    std::shared_ptr<JsonStreamParserAdapterDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<JsonStreamParserAdapterDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }
    uint32_t levelsToSkip() const { return m_levelsToSkip; }
    void setLevelsToSkip(uint32_t levels) { m_levelsToSkip = levels; }
    uint32_t depth() const { return m_depth; }
    ContainerType currentType() const { return m_currentType; }

private:
    using Value = Foundation::Value;
    using Members = std::vector<Foundation::Dictionary::Entry>;

    // Where an open object's key waits for its value: held aside until a scalar value comes,
    // so that the member is made from both at once, or, when the value is an array or an
    // object, as the list's last member while the value is built.
    enum class KeyState : uint8_t { None, Held, InList };

    // An open container being built: its kind and where its members are. An array's elements
    // gather on m_elements, shared by all open arrays, from `first` on, and move into an array
    // of the exact size when it closes, so the stack's room is reused from one array to the
    // next. An object's members go straight into the list m_memberLists[first] (one per level
    // of open objects), made at the member count of the object that closed last at that level:
    // the objects of a document mostly come in runs of one shape, and when the guess was right
    // the dictionary takes the list over as it is. Keys of skipped levels are dropped, since no
    // value is ever stored under them.
    struct OpenContainer {
        ContainerType type;
        size_t first;
        KeyState key;
    };

    // Makes the value from `made` (a Value, or what one is made from) where it belongs.
    template <class Made> void place(JsonStreamParser& parser, Made&& made)
    {
        switch (m_currentType) {
        case ContainerType::Array:
            m_elements.emplace_back(std::forward<Made>(made));
            return;
        case ContainerType::Object:
            switch (m_stack.back().key) {
            case KeyState::Held:
                m_members->emplace_back(std::piecewise_construct,
                                        std::forward_as_tuple(std::move(m_pendingKey)),
                                        std::forward_as_tuple(std::forward<Made>(made)));
                break;
            case KeyState::InList:
                // Members of containers inside the value went into lists of their own: the
                // key is the last member.
                m_members->back().second = Value(std::forward<Made>(made));
                break;
            case KeyState::None:
                keyMissing();
            }
            m_stack.back().key = KeyState::None;
            return;
        case ContainerType::None:
            deliver(parser, Value(std::forward<Made>(made)));
            return;
        }
    }
    void open(ContainerType type);
    void close(JsonStreamParser& parser);
    void deliver(JsonStreamParser& parser, Value&& value);
    [[noreturn]] static void keyMissing();

    uint32_t m_depth = 0;
    std::vector<OpenContainer> m_stack;
    std::vector<Value> m_elements;
    std::vector<Members> m_memberLists;
    // The member count of the object that closed last at each level of m_memberLists.
    std::vector<size_t> m_memberGuesses;
    size_t m_openObjects = 0;
    // The members of the innermost open object.
    Members* m_members = nullptr;
    // The key of the innermost open object that waits for a scalar value (KeyState::Held).
    std::string m_pendingKey;
    ContainerType m_currentType = ContainerType::None;
    std::weak_ptr<JsonStreamParserAdapterDelegate> m_delegate;
    uint32_t m_levelsToSkip = 0;
};
