#include "sdk/zorvelads/ZorvelFreqCapInfo.h"

#include "platform/foundation/Format.h"
#include "sdk/zorvelads/ZorvelAdUnit.h"
#include "sdk/zorvelads/detail/Describe.h"

ZorvelFreqCapInfo::ZorvelFreqCapInfo(const ZorvelAdUnit& unit)
    : idHash(unit.idHash()), serveTime(unit.serveTime()), expirationTime(unit.expirationTime()),
      newCap(unit.newCap()), prevCap(unit.prevCap()), prevCapType(unit.prevCapType())
{
}

std::shared_ptr<ZorvelFreqCapInfo> ZorvelFreqCapInfo::copy() const
{
    auto copy = std::make_shared<ZorvelFreqCapInfo>();
    copy->idHash = idHash;
    copy->serveTime = serveTime;
    copy->expirationTime = expirationTime;
    copy->views = views;
    copy->newCap = newCap;
    copy->prevCap = prevCap;
    copy->prevCapType = prevCapType;
    return copy;
}

std::string ZorvelFreqCapInfo::description() const
{
    return Foundation::format(
        "idHash=%@, serveTime=%lld, expirationTime=%lld, views=%d, newCap=%d, prevCap=%d, prevCapType=%d",
        ZorvelAdDescribe::text(idHash), serveTime, expirationTime, views, newCap, prevCap, prevCapType);
}
