// A stand-in for the statistics store's one date the core-script controller keeps until the
// store's own class lands: "expireDate" in the store "HVXSlot", persisted in the user defaults
// under "harlund_stats_HVXSlot" as the store writes it (a dictionary of its statistics).
#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/UserDefaults.h"

#include <optional>

namespace HVXPending {

inline constexpr const char* SlotStatisticsKey = "harlund_stats_HVXSlot";

inline std::optional<Foundation::Date> slotExpireDate()
{
    Foundation::Value stored =
        Foundation::UserDefaults::standardUserDefaults()->objectForKey(SlotStatisticsKey);
    const Foundation::Value& date = stored["expireDate"];
    if (!date.isDate())
        return std::nullopt;
    return date.date();
}

inline void setSlotExpireDate(Foundation::Date date)
{
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    Foundation::Value stored = defaults->objectForKey(SlotStatisticsKey);
    if (!stored.isDictionary())
        stored = Foundation::Value(Foundation::Dictionary());
    stored.mutableDictionary().set("expireDate", Foundation::Value(date));
    defaults->setObject(stored, SlotStatisticsKey);
    defaults->synchronize();
}

} // namespace HVXPending
