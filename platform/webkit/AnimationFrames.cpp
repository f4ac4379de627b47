#include "platform/webkit/detail/AnimationFrames.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/webkit/Node.h"
#include "platform/webkit/PageTurn.h"
#include "platform/webkit/detail/FrameCalls.h"
#include "platform/webkit/detail/ScriptBindings.h"
#include "platform/webkit/detail/ScriptHost.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace WebKit {

namespace {

// The index of the frame boundary at or before `seconds` on the monotonic clock. A timer woken
// at a boundary may read the clock a hair short of it: that still counts as the boundary.
long long frameIndexAt(double seconds)
{
    return static_cast<long long>(std::floor(seconds * AnimationFrames::FramesPerSecond + 1e-6));
}

} // namespace

AnimationFrames::AnimationFrames(ScriptBindings& bindings, FrameCalls& frame)
    : m_bindings(bindings), m_frame(frame),
      m_timer(bindings.nativeTimer([this] { runFrame(); }, [this] { forgetAll(); }))
{
}

AnimationFrames::~AnimationFrames() = default;

double AnimationFrames::now() const
{
    // Microseconds, as browsers coarsen it.
    return std::round((Foundation::Clock::monotonic() - m_bindings.began()) * 1e6) / 1e3;
}

bool AnimationFrames::shown()
{
    return m_frame.isShown();
}

void AnimationFrames::install()
{
    duk_context* c = m_bindings.heap().context();
    m_callbacks = m_bindings.stashObject("animationFrames", ScriptBindings::Stashed::Bare);
    duk_pop(c);

    duk_push_global_object(c);
    for (const char* name : {"requestAnimationFrame", "webkitRequestAnimationFrame"}) {
        m_bindings.method(
            -1, name,
            [this](duk_context* c) {
                if (!duk_is_callable(c, 0))
                    throw DomError("TypeError",
                                   "Failed to execute 'requestAnimationFrame' on 'Window': The callback "
                                   "provided as parameter 1 is not a function.");
                duk_push_int(c, request());
                return duk_ret_t(1);
            },
            1);
    }
    for (const char* name :
         {"cancelAnimationFrame", "webkitCancelAnimationFrame", "webkitCancelRequestAnimationFrame"}) {
        m_bindings.method(
            -1, name,
            [this](duk_context* c) {
                cancel(duk_to_int(c, 0));
                return duk_ret_t(0);
            },
            1);
    }
    duk_push_object(c);
    m_bindings.method(
        -1, "now",
        [this](duk_context* c) {
            duk_push_number(c, now());
            return duk_ret_t(1);
        },
        0);
    // The page's start on the wall clock, in milliseconds.
    duk_push_number(
        c,
        std::round((Foundation::Clock::now() - (Foundation::Clock::monotonic() - m_bindings.began())) * 1e6) /
            1e3);
    duk_put_prop_string(c, -2, "timeOrigin");
    duk_put_prop_string(c, -2, "performance");
    duk_pop(c);
}

int AnimationFrames::request()
{
    if (m_waiting.size() >= m_bindings.host().settings().limits.liveTimers) {
        refused();
        return 0;
    }
    duk_context* c = m_bindings.heap().context();
    int id = m_nextId++;
    duk_push_heapptr(c, m_callbacks);
    duk_dup(c, 0);
    duk_put_prop_index(c, -2, duk_uarridx_t(id));
    duk_pop(c);
    m_waiting.push_back(id);
    if (!m_armed && !m_running) {
        double now = Foundation::Clock::monotonic();
        long long next = std::max(frameIndexAt(now) + 1, m_lastFrame + 1);
        arm(std::max(0.0, double(next) / FramesPerSecond - now));
    }
    return id;
}

void AnimationFrames::cancel(int id)
{
    if (id <= 0 || id >= m_nextId)
        return;
    // Also one of the frame running now, which has not run yet: its callback is gone.
    duk_context* c = m_bindings.heap().context();
    duk_push_heapptr(c, m_callbacks);
    duk_del_prop_index(c, -1, duk_uarridx_t(id));
    duk_pop(c);
    auto it = std::find(m_waiting.begin(), m_waiting.end(), id);
    if (it == m_waiting.end())
        return;
    m_waiting.erase(it);
    if (m_waiting.empty() && m_armed && !m_running) {
        m_bindings.host().cancelTimer(m_timer);
        m_armed = false;
    }
}

void AnimationFrames::arm(double seconds)
{
    // Refused while the page has all the live timers it may have, or its scripts are stopped: the
    // callbacks wait for the next request.
    m_armed = m_bindings.host().startTimer(m_timer, seconds, false);
}

void AnimationFrames::runFrame()
{
    m_armed = false;
    if (m_waiting.empty())
        return;
    if (!shown()) {
        arm(HiddenRecheck);
        return;
    }
    ScriptHeap& heap = m_bindings.heap();
    duk_context* c = heap.context();
    const double frameTime = now();
    const double monotonic = Foundation::Clock::monotonic();
    m_lastFrame = std::max(m_lastFrame + 1, frameIndexAt(monotonic));
    const PageTurn::Share share(m_bindings.host().settings().limits.scriptTimePerTurn);
    std::vector<int> due;
    due.swap(m_waiting);
    m_running = true;
    size_t ran = 0;
    for (; ran < due.size(); ++ran) {
        if (heap.isDisabled())
            break;
        // The pages' turn is not free, or the page's timers had their time this turn: the rest
        // run at the next frame.
        if (ran > 0 && share.isOver())
            break;
        int id = due[ran];
        std::string error;
        bool done = heap.protect(
            [&](duk_context*) {
                duk_push_heapptr(c, m_callbacks);
                duk_get_prop_index(c, -1, duk_uarridx_t(id));
                duk_del_prop_index(c, -2, duk_uarridx_t(id));
                if (!duk_is_callable(c, -1)) {
                    duk_pop_2(c); // cancelled
                    return;
                }
                duk_push_global_object(c);
                duk_push_number(c, frameTime);
                m_bindings.reportFailure(heap.call(1, true), "Animation frame");
                duk_pop(c);
            },
            &error);
        if (!done)
            m_bindings.host().console("error", error);
    }
    m_running = false;
    if (heap.isDisabled()) {
        m_waiting.clear();
        return;
    }
    m_waiting.insert(m_waiting.begin(), due.begin() + ptrdiff_t(ran), due.end());
    if (!m_waiting.empty() && !m_armed) {
        double after = Foundation::Clock::monotonic();
        long long next = std::max(frameIndexAt(after) + 1, m_lastFrame + 1);
        arm(std::max(0.0, double(next) / FramesPerSecond - after));
    }
}

void AnimationFrames::forgetAll()
{
    m_armed = false;
    m_waiting.clear();
    m_bindings.heap().protect([this](duk_context* c) {
        duk_push_heap_stash(c);
        duk_push_bare_object(c);
        m_callbacks = duk_get_heapptr(c, -1);
        duk_put_prop_string(c, -2, "animationFrames");
        duk_pop(c);
    });
}

void AnimationFrames::refused()
{
    // Once a page: a loop that asks for frames as fast as it can would say it every second.
    if (m_reportedRefusal)
        return;
    m_bindings.host().console(
        "warn",
        Foundation::format("Animation frame not requested: the page has %zu callbacks waiting for its "
                           "next frame, as many as it may have",
                           m_waiting.size()));
    m_reportedRefusal = true;
}

} // namespace WebKit
