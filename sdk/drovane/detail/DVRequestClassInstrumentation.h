// The instrumentation of a request class with the request library's interface: its start,
// finish and failure hook points (and, where it marks requests, its "main") are replaced by
// the agent's own, which time each request, read its outcome by key and hand it to the
// agent's intake on the low-priority global queue, and then run the class's implementation.
// DVASISupport ("HttpRequest") and DVCompanionSupport ("CP_HttpRequest") are two profiles of
// it.
//
// A request's tracker is attached to the request object itself (a run-time association), so
// it is found by identity and ends with the request: a later request at the same address
// never finds it. Where the class has "main", the run that main begins notes main's time on
// the request's thread. The start hook, which the class posts to the main thread, makes the
// tracker with the URL the request has then; when the finish arrives first, a tracker timed
// from main measures the request once, and the start that comes after that finish makes no
// tracker at all. A failure is measured only after its start was seen, so a request that
// could not even be built is not.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/runtime/Hook.h"
#include "sdk/drovane/DVTimer.h"
#include "sdk/drovane/DrovaneAgentInternal.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// What DVASIRequestTracker and DVCompanionRequestTracker share: the timer (running from
// creation) and the URL the request had when it started. The URL is kept as the request's
// text and parsed only when asked for (a failure's record), not on every request's start.
// Counted while alive, so a test can see that none outlives its request.
class DVRequestTracker : public Foundation::Object {
public:
    explicit DVRequestTracker(std::optional<std::string> urlText);
    ~DVRequestTracker() override;

    const std::shared_ptr<DVTimer>& timer() const { return m_timer; }
    std::optional<Foundation::URL> originalURL() const;
    // Runs the timer from now, for a start with this URL.
    void restart(std::optional<std::string> urlText);

    static size_t liveCount();

private:
    std::shared_ptr<DVTimer> m_timer;
    std::optional<std::string> m_originalURLText;
};

namespace DVInstrumentation {

// The request library's error code (0 to 11) as the URL-loading error code a transaction
// reports; -1 for any other value.
int32_t reportedErrorCode(int64_t requestLibraryCode);

// The intake's part of a finished request's notice: its application data ("X-Drovane-App-Data")
// and, for an error status, its parameters ("content_length", and "content_type" up to 255
// characters) made from the response headers the request's thread handed over. Nothing for
// other notices.
void completeRequestLibraryNotice(DrovaneAgentInternal::Notice& notice);

struct Profile {
    std::string className;    // the class looked up by name
    std::string unit;         // the log lines' source unit
    std::string installLabel; // method labels of the log lines
    std::string removeLabel;
    std::string finishLabel;
    std::string failureLabel;
    bool marksRequests = false; // replaces "main" and adds "X-Drovane-ID"
    std::function<std::shared_ptr<DVRequestTracker>(std::optional<std::string>)> makeTracker;
};

class RequestClassInstrumentation {
public:
    using Start = void(Foundation::Object&);
    using Failure = void(Foundation::Object&, const Foundation::ErrorPtr&);

    explicit RequestClassInstrumentation(Profile profile);

    bool instrument();
    bool deinstrument();

    // Whether the method's slot holds a saved implementation (the method is hooked).
    bool isHooked(const std::string& method) const;

private:
    template <class Signature> struct Slot {
        std::atomic<std::shared_ptr<const std::function<Signature>>> saved;
    };
    struct Run;

    void log(uint32_t level, int line, const std::string& label, const std::string& message) const;
    std::string named(const std::string& text) const;

    void mainReplacement(Foundation::Object& request);
    void loadRequestReplacement(Foundation::Object& request);
    void startedReplacement(Foundation::Object& request);
    void finishedReplacement(Foundation::Object& request);
    void failureReplacement(Foundation::Object& request, const Foundation::ErrorPtr& error);

    void noteStart(Foundation::Object& request);
    void measureFinish(Foundation::Object& request);
    void measureFailure(Foundation::Object& request, const Foundation::ErrorPtr& error);
    // The run attached to the request by this instrumentation, if any.
    std::shared_ptr<Run> runOf(const Foundation::Object& request) const;
    // The run's tracker, removed. Before its start was seen, a tracker timed from main when
    // `timeFromMain` (a finish), else nothing. The run is marked ended either way.
    std::shared_ptr<DVRequestTracker> takeTracker(Foundation::Object& request, bool timeFromMain);

    template <class Signature, class... Args>
    void runSaved(Slot<Signature>& slot, const char* method, Foundation::Object& request, Args&&... args);
    template <class Signature>
    void hook(Slot<Signature>& slot, const char* method,
              typename Runtime::Hook<Signature>::Function replacement, std::function<void()> whenReplaced);
    template <class Signature> void unhook(Slot<Signature>& slot, const char* method);

    const Profile m_profile;
    Slot<Start> m_main;
    Slot<Start> m_loadRequest;
    Slot<Start> m_requestStarted;
    Slot<Start> m_requestFinished;
    Slot<Failure> m_failWithError;
    std::mutex m_runsMutex;
    std::atomic<bool> m_tableCreated{false};
};

} // namespace DVInstrumentation
