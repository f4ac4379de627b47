#include "sdk/drovane/detail/DVRequestClassInstrumentation.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/runtime/Properties.h"
#include "sdk/drovane/DVLogger.h"
#include "sdk/drovane/DVMethodReplacement.h"
#include "sdk/drovane/DrovaneAgentInternal.h"

#include <array>
#include <exception>
#include <utility>

namespace {

std::atomic<size_t> s_liveTrackers{0};

constexpr const char* Main = "main";
constexpr const char* LoadRequest = "loadRequest";
constexpr const char* RequestStarted = "requestStarted";
constexpr const char* RequestFinished = "requestFinished";
// The request class's failure method and response-body accessor.
constexpr const char* FailureSelector = "failWithError";
constexpr const char* BodySelector = "responseData";
constexpr const char* HeaderSelector = "addRequestHeader:value:";
constexpr const char* IdHeader = "X-Drovane-ID";
constexpr const char* ValueForKey = "valueForKey:";

std::string pointerText(const void* pointer)
{
    return Foundation::format("%p", pointer);
}

// The keys a request is read by, in the order of the reader's list.
enum RequestKey : size_t { UrlKey, StatusKey, BytesSentKey, BytesReadKey, HeadersKey };

// What valueForKey answers for a request's keys, through a reader of this thread's own: the
// class's getters are found once, not on every request's start and finish.
Foundation::Value requestValue(const Foundation::Object& request, RequestKey key)
{
    thread_local Runtime::PropertyReader t_reader(
        {"url", "responseStatusCode", "totalBytesSent", "totalBytesRead", "responseHeaders"});
    return t_reader.read(request, key);
}

// The request's URL as the class answers it, absolute text. It is parsed where it is used,
// by the intake, off the request's thread.
std::optional<std::string> urlTextOf(const Foundation::Object& request)
{
    Foundation::Value value = requestValue(request, UrlKey);
    if (std::string* text = value.asString())
        return std::move(*text);
    return std::nullopt;
}

std::string absoluteText(const std::optional<std::string>& url)
{
    return url ? Foundation::URL::stringWithoutUserInfo(*url) : std::string("(null)");
}

} // namespace

DVRequestTracker::DVRequestTracker(std::optional<std::string> urlText)
    : m_timer(std::make_shared<DVTimer>()), m_originalURLText(std::move(urlText))
{
    s_liveTrackers.fetch_add(1);
}

void DVRequestTracker::restart(std::optional<std::string> urlText)
{
    m_timer->startTimer();
    m_originalURLText = std::move(urlText);
}

std::optional<Foundation::URL> DVRequestTracker::originalURL() const
{
    return m_originalURLText ? Foundation::URL::fromString(*m_originalURLText) : std::nullopt;
}

DVRequestTracker::~DVRequestTracker()
{
    s_liveTrackers.fetch_sub(1);
}

size_t DVRequestTracker::liveCount()
{
    return s_liveTrackers.load();
}

namespace DVInstrumentation {

int32_t reportedErrorCode(int64_t requestLibraryCode)
{
    static constexpr std::array<int32_t, 12> Table = {0,     -1004, -1001, -1013, -999, -1002,
                                                      -1021, -1206, -3000, -1007, -1,   -1016};
    if (requestLibraryCode < 0 || requestLibraryCode >= int64_t(Table.size()))
        return -1;
    return Table[size_t(requestLibraryCode)];
}

void completeRequestLibraryNotice(DrovaneAgentInternal::Notice& notice)
{
    if (!notice.requestLibraryHeaders)
        return;
    // A value that is no dictionary answers null to every key.
    const Foundation::Value headers = std::move(*notice.requestLibraryHeaders);
    notice.requestLibraryHeaders.reset();
    if (const Foundation::Value& app = headers["X-Drovane-App-Data"]; app.isString())
        notice.appData = app.string();
    // The parameters only travel in an error record, which only an error status makes.
    if (notice.statusCode < 400)
        return;
    Foundation::Dictionary params{{"content_length", std::to_string(notice.bytesReceived)}};
    if (const Foundation::Value& type = headers["Content-Type"];
        type.isString() && !type.string().empty() && type.string().size() <= 255)
        params.set("content_type", type.string());
    notice.params = Foundation::Dictionary{{"custom_params", params}};
}

// One run of a request, attached to the request object: its tracker while it runs.
struct RequestClassInstrumentation::Run : Foundation::Object {
    std::shared_ptr<DVRequestTracker> tracker; // made by the start: none until it is seen
    uint64_t mainTime = 0; // machine time main began this run, in case the finish comes first
    bool ended = false;    // finished or failed: a start arriving now is late
};

// The run attached under this instrumentation's own key, which holds nothing but a Run.
std::shared_ptr<RequestClassInstrumentation::Run>
RequestClassInstrumentation::runOf(const Foundation::Object& request) const
{
    return std::static_pointer_cast<Run>(request.associatedValue(this).object());
}

RequestClassInstrumentation::RequestClassInstrumentation(Profile profile) : m_profile(std::move(profile)) {}

void RequestClassInstrumentation::log(uint32_t level, int line, const std::string& label,
                                      const std::string& message) const
{
    DVLogger::log(level, m_profile.unit, uint32_t(line), label, message);
}

std::string RequestClassInstrumentation::named(const std::string& text) const
{
    return m_profile.className + text;
}

template <class Signature>
void RequestClassInstrumentation::hook(Slot<Signature>& slot, const char* method,
                                       typename Runtime::Hook<Signature>::Function replacement,
                                       std::function<void()> whenReplaced)
{
    if (slot.saved.load())
        return;
    auto previous =
        DV_replaceMethodImplementation<Signature>(m_profile.className, method, std::move(replacement));
    if (!previous)
        return;
    slot.saved.store(std::make_shared<const std::function<Signature>>(std::move(previous)));
    if (whenReplaced)
        whenReplaced();
}

template <class Signature> void RequestClassInstrumentation::unhook(Slot<Signature>& slot, const char* method)
{
    auto saved = slot.saved.load();
    if (!saved)
        return;
    DV_replaceMethodImplementation<Signature>(m_profile.className, method, *saved);
    slot.saved.store(nullptr);
}

template <class Signature, class... Args>
void RequestClassInstrumentation::runSaved(Slot<Signature>& slot, const char* method,
                                           Foundation::Object& request, Args&&... args)
{
    // No respondsToSelector gate: the call came through the class's own hook point, so the
    // object has the method, whatever class (a subclass the registry may not know) it is.
    if (auto saved = slot.saved.load()) {
        (*saved)(request, std::forward<Args>(args)...);
        return;
    }
    // A call that entered the replacement just as the instrumentation was removed (or before
    // its slot was filled) still runs the class's own implementation: the replacements never
    // stop a request.
    if (auto point = Runtime::hookNamed<Signature>(m_profile.className, method))
        point->original()(request, std::forward<Args>(args)...);
}

bool RequestClassInstrumentation::isHooked(const std::string& method) const
{
    if (method == Main)
        return m_main.saved.load() != nullptr;
    if (method == LoadRequest)
        return m_loadRequest.saved.load() != nullptr;
    if (method == RequestStarted)
        return m_requestStarted.saved.load() != nullptr;
    if (method == RequestFinished)
        return m_requestFinished.saved.load() != nullptr;
    if (method == FailureSelector)
        return m_failWithError.saved.load() != nullptr;
    return false;
}

bool RequestClassInstrumentation::instrument()
{
    if (!Runtime::classNamed(m_profile.className)) {
        log(8, __LINE__, m_profile.installLabel, named(" is not present; skipping instrumentation"));
        return false;
    }
    log(4, __LINE__, m_profile.installLabel, named(" is present; setting up instrumentation"));
    if (m_profile.marksRequests)
        hook<Start>(m_main, Main, [this](Foundation::Object& r) { mainReplacement(r); }, {});
    hook<Start>(
        m_loadRequest, LoadRequest, [this](Foundation::Object& r) { loadRequestReplacement(r); },
        [this] {
            log(8, __LINE__, m_profile.installLabel,
                "This " + named(" is pretty old; instrumenting loadRequest"));
        });
    hook<Start>(
        m_requestStarted, RequestStarted, [this](Foundation::Object& r) { startedReplacement(r); },
        [this] {
            log(8, __LINE__, m_profile.installLabel,
                "This " + named(" is recent; instrumenting requestStarted"));
        });
    hook<Start>(m_requestFinished, RequestFinished, [this](Foundation::Object& r) { finishedReplacement(r); },
                {});
    hook<Failure>(m_failWithError, FailureSelector,
                  [this](Foundation::Object& r, const Foundation::ErrorPtr& e) { failureReplacement(r, e); },
                  {});
    return true;
}

bool RequestClassInstrumentation::deinstrument()
{
    if (!Runtime::classNamed(m_profile.className)) {
        log(8, __LINE__, m_profile.removeLabel, named(" is not present; skipping instrumentation"));
        return false;
    }
    log(4, __LINE__, m_profile.removeLabel, named(" is present; removing instrumentation"));
    unhook(m_main, Main);
    unhook(m_loadRequest, LoadRequest);
    unhook(m_requestStarted, RequestStarted);
    unhook(m_requestFinished, RequestFinished);
    unhook(m_failWithError, FailureSelector);
    return true;
}

// ---- The replacements: the agent's part, then the class's own, also after an exception.

void RequestClassInstrumentation::mainReplacement(Foundation::Object& request)
{
    std::exception_ptr failure;
    try {
        auto agent = DrovaneAgentInternal::sharedInstance();
        auto crossProcessId = agent ? agent->sharedCrossProcessId() : nullptr;
        // perform sends nothing to a request without the method.
        if (crossProcessId && !crossProcessId->empty()) {
            // The thread keeps the argument list from one request to the next: the header's
            // name, and its value until the identifier changes.
            thread_local std::vector<Foundation::Value> t_arguments;
            std::vector<Foundation::Value> arguments = std::move(t_arguments);
            if (arguments.size() != 2) {
                arguments.clear();
                arguments.emplace_back(IdHeader);
                arguments.emplace_back();
            }
            if (const std::string* held = arguments[1].asString(); !held || *held != *crossProcessId)
                arguments[1] = Foundation::Value(*crossProcessId);
            Runtime::perform(request, HeaderSelector, arguments);
            t_arguments = std::move(arguments);
        }
        // The run's beginning, in case its finish comes before its start is seen. Only the time
        // is kept: the tracker is made by the start, on the main thread, off this request's way.
        auto run = std::make_shared<Run>();
        run->mainTime = DV_machAbsoluteTime();
        m_tableCreated.store(true);
        std::lock_guard lock(m_runsMutex);
        request.setAssociatedValue(this, Foundation::Value(run));
    } catch (...) {
        failure = std::current_exception();
    }
    runSaved(m_main, Main, request);
    if (failure)
        std::rethrow_exception(failure);
}

void RequestClassInstrumentation::loadRequestReplacement(Foundation::Object& request)
{
    std::exception_ptr failure;
    try {
        noteStart(request);
    } catch (...) {
        failure = std::current_exception();
    }
    runSaved(m_loadRequest, LoadRequest, request);
    if (failure)
        std::rethrow_exception(failure);
}

void RequestClassInstrumentation::startedReplacement(Foundation::Object& request)
{
    std::exception_ptr failure;
    try {
        noteStart(request);
    } catch (...) {
        failure = std::current_exception();
    }
    runSaved(m_requestStarted, RequestStarted, request);
    if (failure)
        std::rethrow_exception(failure);
}

void RequestClassInstrumentation::finishedReplacement(Foundation::Object& request)
{
    std::exception_ptr failure;
    try {
        measureFinish(request);
    } catch (...) {
        failure = std::current_exception();
    }
    runSaved(m_requestFinished, RequestFinished, request);
    if (failure)
        std::rethrow_exception(failure);
}

void RequestClassInstrumentation::failureReplacement(Foundation::Object& request,
                                                     const Foundation::ErrorPtr& error)
{
    std::exception_ptr failure;
    try {
        measureFailure(request, error);
    } catch (...) {
        failure = std::current_exception();
    }
    runSaved(m_failWithError, FailureSelector, request, error);
    if (failure)
        std::rethrow_exception(failure);
}

// ---- The agent's part.

void RequestClassInstrumentation::noteStart(Foundation::Object& request)
{
    m_tableCreated.store(true);
    auto url = urlTextOf(request);
    std::lock_guard lock(m_runsMutex);
    auto run = runOf(request);
    if (run && run->ended)
        return; // the run was measured already; this start was only late
    if (!run) {
        run = std::make_shared<Run>();
        request.setAssociatedValue(this, Foundation::Value(run));
    }
    // A start again (after a redirect) restarts the tracker: time counts from the last start.
    if (run->tracker)
        run->tracker->restart(std::move(url));
    else
        run->tracker = m_profile.makeTracker(std::move(url));
}

std::shared_ptr<DVRequestTracker> RequestClassInstrumentation::takeTracker(Foundation::Object& request,
                                                                           bool timeFromMain)
{
    uint64_t mainTime = 0;
    {
        std::lock_guard lock(m_runsMutex);
        auto run = runOf(request);
        if (!run)
            return nullptr;
        run->ended = true;
        mainTime = std::exchange(run->mainTime, 0);
        if (run->tracker)
            return std::move(run->tracker);
    }
    if (!timeFromMain || mainTime == 0)
        return nullptr;
    // The finish came before the start was seen: the request is measured from main, once.
    auto tracker = m_profile.makeTracker(std::nullopt);
    tracker->timer()->startTimerAt(mainTime);
    return tracker;
}

void RequestClassInstrumentation::measureFinish(Foundation::Object& request)
{
    const std::string& label = m_profile.finishLabel;
    if (!Runtime::respondsToSelector(request, ValueForKey)) {
        log(4, __LINE__, label,
            Foundation::format(named(" %@ finished but self does not respond to valueForKey:"),
                               pointerText(&request)));
        return;
    }
    auto url = urlTextOf(request);
    int32_t status = requestValue(request, StatusKey).intValue();
    // Whole 64-bit counts: a video download passes 4 GiB.
    uint64_t sent = requestValue(request, BytesSentKey).unsignedLongLongValue();
    uint64_t read = requestValue(request, BytesReadKey).unsignedLongLongValue();
    // The body only serves an error record, which the intake makes for an error status alone:
    // a successful request's body (a whole archive, say) is not copied.
    std::optional<Foundation::Data> body;
    if (status >= 400 && Runtime::respondsToSelector(request, BodySelector))
        if (auto answer = Runtime::perform(request, BodySelector); answer && answer->isData())
            body = answer->data();
    if (!m_tableCreated.load()) {
        log(4, __LINE__, label,
            Foundation::format(named(" %@ finished but we have no tracker dict allocated"),
                               absoluteText(url)));
        return;
    }
    auto tracker = takeTracker(request, true);
    if (!tracker) {
        log(4, __LINE__, label,
            Foundation::format(named(" %@ finished without a tracker"), pointerText(&request)));
        return;
    }
    std::shared_ptr<DVTimer> timer = tracker->timer();
    timer->stopTimer();
    // The headers are shared, not copied; the drain takes the application data and the
    // content type from them, off the request's thread.
    Foundation::Value headers = requestValue(request, HeadersKey);
    // Without an agent the notice would go nowhere.
    auto agent = DrovaneAgentInternal::sharedInstance();
    if (!agent)
        return;
    if (url && agent->captureNetworkStackTraces())
        if (auto parsed = Foundation::URL::fromString(*url))
            agent->captureStackTraceForURL(*parsed);
    DrovaneAgentInternal::Notice notice;
    notice.urlText = std::move(url);
    notice.timer = std::move(timer);
    notice.statusCode = status;
    notice.bytesSent = sent;
    notice.bytesReceived = read;
    notice.responseBody = std::move(body);
    notice.requestLibraryHeaders = std::move(headers);
    agent->queueNotice(std::move(notice));
}

void RequestClassInstrumentation::measureFailure(Foundation::Object& request,
                                                 const Foundation::ErrorPtr& error)
{
    const std::string& label = m_profile.failureLabel;
    int32_t reported = reportedErrorCode(error ? error->code() : 0);
    log(8, __LINE__, label,
        Foundation::format(named(" connection error code %i, %@"), reported,
                           error ? error->description() : std::string("(null)")));
    if (!Runtime::respondsToSelector(request, ValueForKey)) {
        log(4, __LINE__, label,
            Foundation::format(named(" %@ failed but self does not respond to valueForKey:"),
                               pointerText(&request)));
        return;
    }
    auto urlText = urlTextOf(request);
    if (!m_tableCreated.load()) {
        log(4, __LINE__, label,
            Foundation::format(named(" %@ failed but we have no tracker dict allocated"),
                               absoluteText(urlText)));
        return;
    }
    // A request that failed before its start was seen (one that could not be built) is not
    // measured.
    auto tracker = takeTracker(request, false);
    if (!tracker) {
        log(4, __LINE__, label,
            Foundation::format(named(" %@ failed without a tracker"), pointerText(&request)));
        return;
    }
    std::shared_ptr<DVTimer> timer = tracker->timer();
    timer->stopTimer();
    std::optional<Foundation::URL> url = urlText ? Foundation::URL::fromString(*urlText) : std::nullopt;
    if (!url || (url->host().value_or("").empty() && url->path().empty()))
        url = tracker->originalURL();
    DrovaneAgentInternal::Notice notice;
    notice.url = std::move(url);
    notice.timer = std::move(timer);
    notice.errorCode = reported;
    DrovaneAgentInternal::handOff(std::move(notice));
}

} // namespace DVInstrumentation
