#include "sdk/hvx/XWJInterstitial.h"

#include "sdk/hvx/requests/HVXSlot.h"
#include "sdk/hvx/support/HVXDelegateManager.h"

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
