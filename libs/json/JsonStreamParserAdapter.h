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
#include <vector>

class JsonStreamParserAdapter : public JsonStreamParserDelegate {
public:
    enum class ContainerType : int32_t { None = 0, Array = 1, Object = 2 };

    JsonStreamParserAdapter();

    void parserFoundObjectStart(JsonStreamParser& parser) override;
    void parserFoundObjectKey(JsonStreamParser& parser, std::string&& key) override;
    void parserFoundObjectEnd(JsonStreamParser& parser) override;
    void parserFoundArrayStart(JsonStreamParser& parser) override;
    void parserFoundArrayEnd(JsonStreamParser& parser) override;
    void parserFoundBoolean(JsonStreamParser& parser, bool value) override;
    void parserFoundNull(JsonStreamParser& parser) override;
    void parserFoundNumber(JsonStreamParser& parser, Foundation::Value&& number) override;
    void parserFoundString(JsonStreamParser& parser, std::string&& string) override;

    // Closes the innermost container being built; the one around it becomes current.
    void pop();
    // Places a finished value: in the open array, under the pending key of the open object,
    // or, with no container open, with the delegate.
    void parserFound(JsonStreamParser& parser, Foundation::Value value);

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
    // An open container being built: its kind and where its members begin in m_elements or
    // m_members. Members gather on these two stacks, shared by all open containers, and move
    // into a container of the exact size when it closes, so the stacks' room is reused from
    // one container to the next instead of every container growing its own. An object's key
    // waits for its value as its last member (keyPending); keys of skipped levels are dropped,
    // since no value is ever stored under them.
    struct OpenContainer {
        ContainerType type;
        size_t first;
        bool keyPending;
    };

    void open(ContainerType type);
    void close(JsonStreamParser& parser);

    uint32_t m_depth = 0;
    std::vector<OpenContainer> m_stack;
    std::vector<Foundation::Value> m_elements;
    std::vector<Foundation::Dictionary::Entry> m_members;
    ContainerType m_currentType = ContainerType::None;
    std::weak_ptr<JsonStreamParserAdapterDelegate> m_delegate;
    uint32_t m_levelsToSkip = 0;
};
