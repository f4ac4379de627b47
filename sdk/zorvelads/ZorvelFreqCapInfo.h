// The frequency-cap record of one ad identity (idHash): the latest serve time, when the record
// expires (milliseconds since 1970), the views counted since the server last refreshed it, the
// cap (views allowed) and the previous cap with its type as served. A copy carries all seven
// fields; made from a unit it starts with no views. Every ad request reports the records.
#pragma once

#include "platform/foundation/Coding.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ZorvelAdUnit;

class ZorvelFreqCapInfo : public Foundation::Named<ZorvelFreqCapInfo, "ZorvelFreqCapInfo">,
                          public Foundation::Coding {
public:
    // Records travel in the cap manager's archive under the field names.
    static void registerForArchiving();
    ZorvelFreqCapInfo() = default;
    // idHash, serveTime, expirationTime, newCap, prevCap and prevCapType of the unit; 0 views.
    explicit ZorvelFreqCapInfo(const ZorvelAdUnit& unit);
    std::shared_ptr<ZorvelFreqCapInfo> copy() const;

    std::optional<std::string> idHash;
    int64_t serveTime = 0;
    int64_t expirationTime = 0;
    int32_t views = 0;
    int32_t newCap = 0;
    int32_t prevCap = 0;
    int32_t prevCapType = 0;

    // "idHash=%@, serveTime=%lld, expirationTime=%lld, views=%d, newCap=%d, prevCap=%d, prevCapType=%d".
    std::string description() const override;
    void encodeWithCoder(Foundation::KeyedArchiver& coder) const override;
};
