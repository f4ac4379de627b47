// What the application receives when an ad asks for an in-app purchase: the product and how many
// (1 to 10). The application carries out the purchase itself; stringForStatus names the outcome
// an ad page is told.
#pragma once

#include "platform/foundation/Object.h"

#include <cstdint>
#include <string>

class HVXInAppPurchase : public Foundation::Named<HVXInAppPurchase, "HVXInAppPurchase"> {
public:
    HVXInAppPurchase(std::string productID, uint32_t quantity);

    const std::string& productID() const { return m_productID; }
    uint32_t quantity() const { return m_quantity; }
    // Stores the value when quantityIsValid accepts it, 0 otherwise.
    void setQuantity(int64_t quantity);

    static bool quantityIsValid(int64_t quantity);
    // 1 "success", 2 "cancel", 3 "invalid product", any other "error".
    static std::string stringForStatus(int64_t status);

private:
    std::string m_productID;
    uint32_t m_quantity = 1;
};
