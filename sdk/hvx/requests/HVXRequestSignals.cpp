#include "sdk/hvx/requests/HVXRequestSignals.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NoDestructor.h"
#include "sdk/hvx/requests/detail/HVXGestureIdUtil.h"
#include "sdk/hvx/requests/detail/HVXGestureUtil.h"

#include <atomic>
#include <mutex>

namespace {

struct SignalState {
    std::mutex lock;
    std::string version;
    std::atomic<bool> touchSeen{false};
};

SignalState& signalState()
{
    static Foundation::NoDestructor<SignalState> s_state;
    return *s_state;
}

std::string base64url(const std::string& text)
{
    std::string encoded = Foundation::Data::fromString(text).base64Encoded();
    std::string out;
    out.reserve(encoded.size());
    for (char c : encoded) {
        if (c == '+')
            out += '-';
        else if (c == '/')
            out += '_';
        else if (c != '=')
            out += c;
    }
    return out;
}

// The facts every signal carries.
std::string commonFacts()
{
    int32_t mode[2];
    HVXMainScreenModeSize(mode);
    uint32_t flags = 0;
    HVXReachabilityFlags(&flags);
    return Foundation::format("tz=%d&sm=%dx%d&vv=%lu&rf=%x&tf=%d", HVXTimeZoneOffsetMinutes(), mode[0],
                              mode[1], (unsigned long)HVXWalkViews("").size(), flags,
                              signalState().touchSeen.load() ? 1 : 0);
}

} // namespace

int HVXSignalRequestBegin(const std::string& sdkVersion)
{
    std::lock_guard guard(signalState().lock);
    signalState().version = sdkVersion;
    return 1;
}

int HVXSignalRequestWrite(std::string& out)
{
    std::string version;
    {
        std::lock_guard guard(signalState().lock);
        version = signalState().version;
    }
    std::string record = "v=" + version + "&" + commonFacts();
    auto identity = HVXGestureIdUtil::sharedInstance();
    if (!identity->deviceOptedOut()) {
        std::string identifier = identity->deviceIdentifier();
        if (!identifier.empty())
            record +=
                Foundation::format("&id=%@&it=%lld", identifier, (long long)identity->deviceIdentifierType());
    }
    out = "ms=" + base64url(record);
    return 1;
}

int HVXSignalRoutineClickEntry(const std::string& ai, std::string& out)
{
    if (ai.empty())
        return 0;
    out = "cs=" + base64url("ai=" + ai + "&" + commonFacts());
    return 1;
}

void HVXSignalTouchSeen()
{
    signalState().touchSeen = true;
}

void HVXSignalReset()
{
    std::lock_guard guard(signalState().lock);
    signalState().version.clear();
    signalState().touchSeen = false;
}
