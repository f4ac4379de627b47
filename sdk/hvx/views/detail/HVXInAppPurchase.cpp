#include "sdk/hvx/views/detail/HVXInAppPurchase.h"

HVXInAppPurchase::HVXInAppPurchase(std::string productID, uint32_t quantity)
    : m_productID(std::move(productID))
{
    setQuantity(quantity);
}

void HVXInAppPurchase::setQuantity(int64_t quantity)
{
    m_quantity = quantityIsValid(quantity) ? uint32_t(quantity) : 0;
}

bool HVXInAppPurchase::quantityIsValid(int64_t quantity)
{
    return quantity >= 1 && quantity <= 10;
}

std::string HVXInAppPurchase::stringForStatus(int64_t status)
{
    switch (status) {
    case 1:
        return "success";
    case 2:
        return "cancel";
    case 3:
        return "invalid product";
    default:
        return "error";
    }
}
