// A small process-wide holder, beside the session facade, of the identity service's user id,
// kept in the standard user defaults under "com.zorvel.hollinuser". The vendor's ad library
// reads it into its user cookies; nothing else in the agent writes it.
//
//     ZorvelSharedData::instance()->storeHollinUserID("u-42");
//     Foundation::Value id = ZorvelSharedData::instance()->storedHollinUserID();
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

class ZorvelSharedData : public Foundation::Named<ZorvelSharedData, "ZorvelSharedData"> {
public:
    static constexpr const char* HollinUserKey = "com.zorvel.hollinuser";

    static std::shared_ptr<ZorvelSharedData> instance();

    // A non-empty text is stored; nothing or the empty text removes the key.
    void storeHollinUserID(const std::optional<std::string>& userID);
    // Whatever is stored under the key, as stored; null when nothing is.
    Foundation::Value storedHollinUserID() const;
};
