// The facade's calls that reach the live session: the setup block, queued forwarding, the
// pause inside a background task, and the synchronous reads.
#include "sdk/zorvel/ZorvelImpl.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/uikit/Application.h"
#include "sdk/zorvel/ZorvelSession.h"
#include "sdk/zorvel/ZorvelUtil.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace {

// The parameters of recorded events, kept on the session queue until they are released all
// together: every RetiredParametersLimit events, or RetiredParametersDelay seconds after the
// first one kept. A caller that logs the same dictionary again and again shares its count
// with the copy each event takes; released one by one, right after each event, the queue's
// thread would write that count between any two calls, and every call would wait for the
// count's memory to come back from the queue's core. Released together, the caller mostly
// finds it where it left it. Touched by blocks of a session queue; the lock keeps it whole
// when facades made one after another (each with its queue) overlap.
struct RetiredParameters {
    std::mutex lock;
    std::vector<Foundation::Dictionary> kept;
    bool releaseQueued = false;
};

constexpr size_t RetiredParametersLimit = 256;
constexpr double RetiredParametersDelay = 1.0;

RetiredParameters& retiredParameters()
{
    static Foundation::NoDestructor<RetiredParameters> s_retired;
    return *s_retired;
}

// On the session queue, after the event's work. The callers hand over their own copy (an
// init-capture: a plain capture of a const reference is const, and moving it would copy).
void retireParameters(Foundation::Dictionary parameters)
{
    RetiredParameters& retired = retiredParameters();
    std::vector<Foundation::Dictionary> released; // freed after the lock is let go
    {
        std::lock_guard guard(retired.lock);
        retired.kept.push_back(std::move(parameters));
        if (retired.kept.size() >= RetiredParametersLimit) {
            released.swap(retired.kept);
        } else if (!retired.releaseQueued) {
            if (std::shared_ptr<Dispatch::Queue> queue = Dispatch::Queue::current()) {
                retired.releaseQueued = true;
                queue->after(RetiredParametersDelay, [] {
                    std::vector<Foundation::Dictionary> old;
                    std::lock_guard guard(retiredParameters().lock);
                    old.swap(retiredParameters().kept);
                    retiredParameters().releaseQueued = false;
                });
            }
        }
    }
}

} // namespace

void ZorvelImpl::setEnvironment(std::shared_ptr<const ZorvelSession::Environment> environment)
{
    {
        std::lock_guard lock(m_mutex);
        m_environment = environment;
    }
    withSession([environment](ZorvelSession& session) { session.setEnvironment(environment); });
}

std::shared_ptr<const ZorvelSession::Environment> ZorvelImpl::environment() const
{
    std::lock_guard lock(m_mutex);
    return m_environment;
}

void ZorvelImpl::setupForApiKey(const std::optional<std::string>& apiKey)
{
    setApiKey(apiKey);
    setStartTime(Foundation::Date::now());
    enqueue([this, apiKey] {
        ZorvelUtil::guard([&] {
            if (m_session) {
                m_session->archiveSession();
                discardCurrentSession();
            }
            if (!apiKey)
                return;
            m_session = ZorvelSession::sessionWithApiKey(*apiKey, startTime(), environment());
        });
    });
}

void ZorvelImpl::setLatitude(double latitude, double longitude, float horizontalAccuracy,
                             float verticalAccuracy)
{
    withSession(
        [=](ZorvelSession& s) { s.setLatitude(latitude, longitude, horizontalAccuracy, verticalAccuracy); });
}

void ZorvelImpl::setEventLoggingEnabled(bool enabled)
{
    withSession([=](ZorvelSession& s) { s.setEventLoggingEnabled(enabled); });
}

void ZorvelImpl::setUserID(const std::optional<std::string>& userID)
{
    withSession([=](ZorvelSession& s) { s.setUserID(userID); });
}

void ZorvelImpl::setSessionReportsOnCloseEnabled(bool enabled)
{
    withSession([=](ZorvelSession& s) { s.setSessionReportsOnCloseEnabled(enabled); });
}

void ZorvelImpl::setSessionReportsOnPauseEnabled(bool enabled)
{
    withSession([=](ZorvelSession& s) { s.setSessionReportsOnPauseEnabled(enabled); });
}

void ZorvelImpl::setCrashReportingEnabled(bool enabled)
{
    withSession([=](ZorvelSession& s) { s.setCrashReportingEnabled(enabled); });
}

void ZorvelImpl::maybeIncrementPageView()
{
    withSession([](ZorvelSession& s) { s.maybeIncrementPageView(); });
}

void ZorvelImpl::setGenderAsString(const std::optional<std::string>& gender)
{
    withSession([=](ZorvelSession& s) { s.setGenderAsString(gender); });
}

void ZorvelImpl::setAgeInYears(int32_t years)
{
    withSession([=](ZorvelSession& s) { s.setAgeInYears(years); });
}

void ZorvelImpl::setPushToken(const std::optional<std::string>& pushToken)
{
    withSession([=](ZorvelSession& s) { s.setPushToken(pushToken); });
}

void ZorvelImpl::recordEvent(const std::string& name, const Foundation::Dictionary& parameters)
{
    withSession([name, parameters = parameters](ZorvelSession& s) mutable {
        s.recordEvent(name, parameters);
        retireParameters(std::move(parameters));
    });
}

void ZorvelImpl::recordEvent(const std::string& name, const Foundation::Dictionary& parameters, bool timed)
{
    withSession([name, parameters = parameters, timed](ZorvelSession& s) mutable {
        s.recordEvent(name, parameters, timed);
        retireParameters(std::move(parameters));
    });
}

void ZorvelImpl::endTimedEvent(const std::string& name, const Foundation::Dictionary& parameters)
{
    withSession([name, parameters = parameters](ZorvelSession& s) mutable {
        s.endTimedEvent(name, parameters);
        retireParameters(std::move(parameters));
    });
}

void ZorvelImpl::recordError(const std::optional<std::string>& errorId,
                             const std::optional<std::string>& message,
                             const std::optional<Foundation::Exception>& exception,
                             const std::optional<Foundation::Data>& liveReport)
{
    withSession([=](ZorvelSession& s) {
        s.recordError(errorId, message, exception ? &*exception : nullptr, liveReport);
    });
}

void ZorvelImpl::recordError(const std::optional<std::string>& errorId,
                             const std::optional<std::string>& message, const Foundation::ErrorPtr& error,
                             const std::optional<Foundation::Data>& liveReport)
{
    withSession([=](ZorvelSession& s) { s.recordError(errorId, message, error.get(), liveReport); });
}

void ZorvelImpl::recordError(const std::optional<std::string>& errorId,
                             const std::optional<std::string>& message,
                             const std::optional<std::string>& exceptionString, int32_t errorType,
                             const std::optional<Foundation::Data>& liveReport)
{
    withSession(
        [=](ZorvelSession& s) { s.recordError(errorId, message, exceptionString, errorType, liveReport); });
}

void ZorvelImpl::recordPurchaseItem(const Foundation::Value& item)
{
    withSession([=](ZorvelSession& s) { s.recordPurchaseItem(item); });
}

void ZorvelImpl::pauseSession()
{
    BackgroundTaskIdentifier task = UIKit::BackgroundTaskInvalid;
    // Shared with the expiration handler: whichever ends the task first ends it; the other
    // then finds it ended.
    auto open = std::make_shared<std::atomic<BackgroundTaskIdentifier>>(UIKit::BackgroundTaskInvalid);
    if (instance()->isBackgroundSupported()) {
        task = UIKit::Application::sharedApplication()->beginBackgroundTaskWithExpirationHandler([open] {
            ZorvelUtil::debugLog("Zorvel: Session suspend expiration handler reached");
            BackgroundTaskIdentifier running = open->exchange(UIKit::BackgroundTaskInvalid);
            if (running != UIKit::BackgroundTaskInvalid)
                UIKit::Application::sharedApplication()->endBackgroundTask(running);
        });
        open->store(task);
    }
    enqueue([this, open] {
        if (auto session = m_session)
            ZorvelUtil::guard([&] { session->pauseSession(); });
        BackgroundTaskIdentifier running = open->exchange(UIKit::BackgroundTaskInvalid);
        if (running != UIKit::BackgroundTaskInvalid)
            UIKit::Application::sharedApplication()->endBackgroundTask(running);
    });
}

void ZorvelImpl::resumeSession()
{
    withSession([](ZorvelSession& s) { s.resumeSession(); });
}

void ZorvelImpl::endSession()
{
    withSession([](ZorvelSession& s) { s.endSession(); });
}

void ZorvelImpl::sendSessionsToServerForCreateSession()
{
    withSession([](ZorvelSession& s) { s.sendSessionsToServerForCreateSession(); });
}

template <class T> T ZorvelImpl::readSession(T none, const std::function<T(ZorvelSession&)>& read)
{
    T value = none;
    auto body = [&] {
        if (auto session = m_session)
            value = read(*session);
    };
    // A read made from a block already on the queue answers at once instead of waiting on itself.
    if (m_queue->isCurrent())
        body();
    else
        m_queue->sync(body);
    return value;
}

double ZorvelImpl::latitude()
{
    return readSession<double>(0.0, [](ZorvelSession& s) { return s.latitude(); });
}

double ZorvelImpl::longitude()
{
    return readSession<double>(0.0, [](ZorvelSession& s) { return s.longitude(); });
}

double ZorvelImpl::accuracy()
{
    return readSession<double>(0.0, [](ZorvelSession& s) { return double(s.accuracy()); });
}

int32_t ZorvelImpl::gender()
{
    return readSession<int32_t>(0, [](ZorvelSession& s) { return s.gender(); });
}

std::optional<Foundation::Date> ZorvelImpl::age()
{
    return readSession<std::optional<Foundation::Date>>(std::nullopt,
                                                        [](ZorvelSession& s) { return s.age(); });
}

int32_t ZorvelImpl::pageViewCount()
{
    return readSession<int32_t>(0, [](ZorvelSession& s) { return s.pageViewCount(); });
}
