// Animation frames in the page's script bindings: requestAnimationFrame and cancelAnimationFrame
// (and their webkit-prefixed names), performance.now(), and document.hidden / visibilityState.
//
// A page's frames come on the main loop's clock, at most FramesPerSecond a second, on the
// clock's frame boundaries, and only while the page is shown (PageClient::pageIsShown): a hidden
// page's callbacks wait until it is shown again, a stopped page's never run. At a frame every
// callback asked for before it runs once, in the order asked, with the frame's time (the
// performance.now() of the frame, in milliseconds since the page began); what they ask for then
// waits for the next frame; after them the page's changes are drawn as any change is. The frame
// is one of the page's timers (ScriptBindings::nativeTimer): it waits while the pages' turn is
// not free, it runs within the script time a page's timers have per turn (callbacks left over
// run at the next frame), each callback is an entry into the page's script with its limits and
// its frame tree's share, and a callback that hits the time limit stops the page as a timer's run
// does. A page has at most as many callbacks waiting as it may have live timers: past that a
// request is refused (it answers 0) and the console says so, once a second at most.
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

namespace WebKit {

class FrameCalls;
class ScriptBindings;

class AnimationFrames final : public BindingFamily {
public:
    static constexpr int FramesPerSecond = 60;
    // A hidden page looks again this often whether it is shown.
    static constexpr double HiddenRecheck = 0.25;

    AnimationFrames(ScriptBindings& bindings, FrameCalls& frame);
    ~AnimationFrames();
    void install() override;

private:
    // requestAnimationFrame with the callback at the bottom of the stack: its id, or 0 when refused.
    int request();
    void cancel(int id);
    void arm(double seconds);
    void runFrame();
    void forgetAll();
    bool shown();
    double now() const; // performance.now(), in milliseconds
    void refused();

    ScriptBindings& m_bindings;
    FrameCalls& m_frame;
    int m_timer; // the page's timer that brings the next frame
    bool m_armed = false;
    bool m_running = false;     // the callbacks of a frame run now
    long long m_lastFrame = -1; // the index of the last frame run (FramesPerSecond a second)
    int m_nextId = 1;
    std::vector<int> m_waiting;  // the callbacks' ids, in the order asked
    void* m_callbacks = nullptr; // the stash's object of callbacks by id
    bool m_reportedRefusal = false;
};

} // namespace WebKit
