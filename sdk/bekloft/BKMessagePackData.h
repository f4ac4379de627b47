// A data object that may carry the mark "already MessagePack". The SDK composes documents from
// parts packed earlier (events, the start data, keys): a marked data object packed inside a
// larger document is appended as it is, while an unmarked one is packed as a raw of its bytes.
// Results of BKMessagePack are marked; the mark lives as long as the data object.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"

#include <memory>

class BKMessagePackData : public Foundation::Named<BKMessagePackData, "NSData"> {
public:
    explicit BKMessagePackData(Foundation::Data data = {}) : m_data(std::move(data)) {}
    static std::shared_ptr<BKMessagePackData> create(Foundation::Data data)
    {
        return std::make_shared<BKMessagePackData>(std::move(data));
    }

    const Foundation::Data& data() const { return m_data; }
    const uint8_t* bytes() const { return m_data.bytes(); }
    size_t length() const { return m_data.length(); }

    // Unmarked data answers false. The creator marks the data before it shares it.
    bool bk_isMessagePack() const { return m_messagePack; }
    void bk_setMessagePack(bool messagePack) { m_messagePack = messagePack; }

    std::string description() const override { return m_data.description(); }
    bool isEqual(const Foundation::Object& other) const override;

private:
    Foundation::Data m_data;
    bool m_messagePack = false;
};
