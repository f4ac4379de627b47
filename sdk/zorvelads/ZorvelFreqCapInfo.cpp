#include "sdk/zorvelads/ZorvelFreqCapInfo.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "sdk/zorvelads/ZorvelAdUnit.h"
#include "sdk/zorvelads/detail/Describe.h"

#include <mutex>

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

void ZorvelFreqCapInfo::registerForArchiving()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        Foundation::KeyedUnarchiver::registerClass(
            staticClassName(), [](Foundation::KeyedUnarchiver& coder) -> std::shared_ptr<Foundation::Object> {
                auto info = std::make_shared<ZorvelFreqCapInfo>();
                Foundation::Value idHash = coder.decodeObjectForKey("idHash");
                if (idHash.isString())
                    info->idHash = idHash.string();
                info->serveTime = coder.decodeInt64ForKey("serveTime");
                info->expirationTime = coder.decodeInt64ForKey("expirationTime");
                info->views = coder.decodeInt32ForKey("views");
                info->newCap = coder.decodeInt32ForKey("newCap");
                info->prevCap = coder.decodeInt32ForKey("prevCap");
                info->prevCapType = coder.decodeInt32ForKey("prevCapType");
                return info;
            });
    });
}

void ZorvelFreqCapInfo::encodeWithCoder(Foundation::KeyedArchiver& coder) const
{
    coder.encodeObject(idHash ? Foundation::Value(*idHash) : Foundation::Value(), "idHash");
    coder.encodeInt64(serveTime, "serveTime");
    coder.encodeInt64(expirationTime, "expirationTime");
    coder.encodeInt32(views, "views");
    coder.encodeInt32(newCap, "newCap");
    coder.encodeInt32(prevCap, "prevCap");
    coder.encodeInt32(prevCapType, "prevCapType");
}
