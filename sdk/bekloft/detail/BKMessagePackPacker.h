// Packs one object tree for BKMessagePack::pack: a new packer per call, holding one growable
// buffer that passes to the result.
#pragma once

#include "sdk/bekloft/BKMessagePackData.h"
#include "sdk/bekloft/BKMsgPack.h"

#include "platform/foundation/Value.h"

#include <memory>

class __BKMessagePackPacker : public Foundation::Named<__BKMessagePackPacker, "__BKMessagePackPacker"> {
public:
    std::shared_ptr<BKMessagePackData> pack(const Foundation::Value& object);

    void packObject(const Foundation::Value& object);
    void packNSArray(const Foundation::Array& array);
    void packNSDictionary(const Foundation::Dictionary& dictionary);
    void packNSNumber(const Foundation::Value& number);
    void packNSString(const std::string& string);
    void packNSData(const BKMessagePackData& data);
    void packNSData(const Foundation::Data& data);
    void packNSNull();

private:
    // Most documents (an event, a key, a header) fit in the first block, so packing one takes a
    // single allocation for its bytes; larger ones grow by half again as the writer does.
    static constexpr size_t InitialPackCapacity = 256;
    bk_msgpack_buffer m_buffer{InitialPackCapacity};
};
