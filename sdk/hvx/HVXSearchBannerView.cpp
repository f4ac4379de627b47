#include "sdk/hvx/HVXSearchBannerView.h"

#include "sdk/hvx/requests/HVXSearchSlot.h"

void HVXSearchBannerView::commonInitializer()
{
    setSlot(HVXSearchSlot::initWithView(self<HVXBannerView>()));
}
