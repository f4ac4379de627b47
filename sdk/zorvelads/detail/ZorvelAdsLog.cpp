#include "sdk/zorvelads/detail/ZorvelAdsLog.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RepeatedLineLimiter.h"

#include <string>

namespace {

Foundation::RepeatedLineLimiter& adsLog()
{
    static Foundation::NoDestructor<Foundation::RepeatedLineLimiter> limiter(
        [] { return std::string("ZorvelAds"); });
    return *limiter;
}

} // namespace

void ZorvelAdsLog::line(std::string_view text)
{
    adsLog().log(text);
}

size_t ZorvelAdsLog::dropped()
{
    return adsLog().droppedInAll();
}
