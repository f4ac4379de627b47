// The facade's calls that reach the live session: queued forwarding, the setup block, the
// pause inside a background task, and the synchronous reads.
#include "sdk/zorvel/ZorvelImpl.h"

#include "sdk/zorvel/ZorvelUtil.h"

#if __has_include("sdk/zorvel/ZorvelSession.h")
#error "the session model is here: forward to it"
#else
void ZorvelImpl::setupForApiKey(const std::optional<std::string>& apiKey)
{
    setApiKey(apiKey);
    setStartTime(Foundation::Date::now());
}
void ZorvelImpl::withSession(std::function<void(ZorvelSession&)>) {}
void ZorvelImpl::setLatitude(double, double, float, float) {}
void ZorvelImpl::setEventLoggingEnabled(bool) {}
void ZorvelImpl::setUserID(const std::optional<std::string>&) {}
void ZorvelImpl::setSessionReportsOnCloseEnabled(bool) {}
void ZorvelImpl::setSessionReportsOnPauseEnabled(bool) {}
void ZorvelImpl::setCrashReportingEnabled(bool) {}
void ZorvelImpl::maybeIncrementPageView() {}
void ZorvelImpl::setGenderAsString(const std::optional<std::string>&) {}
void ZorvelImpl::setAgeInYears(int32_t) {}
void ZorvelImpl::setPushToken(const std::optional<std::string>&) {}
void ZorvelImpl::recordEvent(const std::string&, const Foundation::Dictionary&) {}
void ZorvelImpl::recordEvent(const std::string&, const Foundation::Dictionary&, bool) {}
void ZorvelImpl::endTimedEvent(const std::string&, const Foundation::Dictionary&) {}
void ZorvelImpl::recordError(const std::optional<std::string>&, const std::optional<std::string>&,
                             const std::optional<Foundation::Exception>&,
                             const std::optional<Foundation::Data>&)
{
}
void ZorvelImpl::recordError(const std::optional<std::string>&, const std::optional<std::string>&,
                             const Foundation::ErrorPtr&, const std::optional<Foundation::Data>&)
{
}
void ZorvelImpl::recordError(const std::optional<std::string>&, const std::optional<std::string>&,
                             const std::optional<std::string>&, int32_t,
                             const std::optional<Foundation::Data>&)
{
}
void ZorvelImpl::recordPurchaseItem(const Foundation::Value&) {}
void ZorvelImpl::pauseSession() {}
void ZorvelImpl::resumeSession() {}
void ZorvelImpl::endSession() {}
void ZorvelImpl::sendSessionsToServerForCreateSession() {}
double ZorvelImpl::latitude()
{
    return 0;
}
double ZorvelImpl::longitude()
{
    return 0;
}
double ZorvelImpl::accuracy()
{
    return 0;
}
int32_t ZorvelImpl::gender()
{
    return 0;
}
std::optional<Foundation::Date> ZorvelImpl::age()
{
    return std::nullopt;
}
int32_t ZorvelImpl::pageViewCount()
{
    return 0;
}
#endif
