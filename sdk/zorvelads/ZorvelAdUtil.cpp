#include "sdk/zorvelads/ZorvelAdUtil.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/runtime/Class.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAdSources.h"
#include "sdk/zorvelads/ZorvelFreqCapManager.h"

Foundation::ServiceSlot<ZorvelAdSources>& ZorvelAdSources::slot()
{
    static Foundation::NoDestructor<Foundation::ServiceSlot<ZorvelAdSources>> slot(
        [] { return std::make_shared<ZorvelAdSources>(); });
    return *slot;
}

std::shared_ptr<ZorvelAdSources> ZorvelAdSources::current()
{
    std::shared_ptr<ZorvelAdSources> sources = slot().get();
    return sources ? sources : std::make_shared<ZorvelAdSources>();
}

std::vector<std::shared_ptr<ZorvelFreqCapInfo>> ZorvelAdSources::getAllFreqCapInfoObjects()
{
    return ZorvelFreqCapManager::getAllFreqCapInfoObjects();
}

bool ZorvelAdUtil::canDoSKAppStore()
{
    return Runtime::classNamed("SKStoreProductViewController") &&
           ZorvelUtil::getSystemVersionAsAnInteger() >= 60000 &&
           ZorvelAdSources::current()->hasRootViewController();
}
