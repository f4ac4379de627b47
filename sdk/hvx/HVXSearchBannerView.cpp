#include "sdk/hvx/HVXSearchBannerView.h"

#include "sdk/hvx/HVXSearchSlot.h"

void HVXSearchBannerView::commonInitializer()
{
    setSlot(HVXSearchSlot::initWithView(self<HVXBannerView>()));
}
