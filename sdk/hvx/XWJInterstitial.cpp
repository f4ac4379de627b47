#include "sdk/hvx/XWJInterstitial.h"

#include "sdk/hvx/HVXDelegateManager.h"
#include "sdk/hvx/HVXSlot.h"

std::shared_ptr<HVXAppEventDelegate> XWJInterstitial::appEventDelegate() const
{
    auto own = slot();
    return own ? own->delegateManager()->appEventDelegate() : nullptr;
}

void XWJInterstitial::setAppEventDelegate(std::weak_ptr<HVXAppEventDelegate> delegate)
{
    if (auto own = slot())
        own->delegateManager()->setAppEventDelegate(std::move(delegate));
}
