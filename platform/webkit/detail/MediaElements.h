// Video and audio elements in the page's script bindings: play(), pause(), load(), canPlayType()
// and the state creatives read and set (paused, ended, currentTime, duration, muted, volume,
// playbackRate, readyState, and the autoplay, loop, controls, preload, poster and src attributes),
// with their events (play, playing, pause, timeupdate, volumechange, ratechange, seeking, seeked,
// ended) fired on later turns as browsers queue them. Nothing is decoded: the element knows no
// duration (NaN); while it plays its time goes on with the clock, told by timeupdate four times a
// second, until it is paused. Whether it may start is the page's frame's call
// (PageClient::pageMayPlayMedia: a web view that wants the person's action lets it only for a
// touch of the page); refused, it stays paused and the page's log says so once. play() answers
// undefined, as the platform's browser of the time did (no promises here). The events go out
// within the page's timers' share of the turn; what is left goes on the next turn.
#pragma once

#include "platform/webkit/detail/BindingFamily.h"
#include "platform/webkit/detail/ScriptBindings.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace WebKit {

class Element;
class Node;
class FrameCalls;
class ScriptBindings;

class MediaElements final : public BindingFamily {
public:
    // Playing elements tell their time this often.
    static constexpr double TimeUpdateInterval = 0.25;

    MediaElements(ScriptBindings& bindings, FrameCalls& frame);
    ~MediaElements();
    void install() override;

private:
    struct State {
        std::weak_ptr<Node> node;
        bool paused = true;
        bool ended = false;
        double position = 0;       // seconds, when it last started or was set
        double startedAt = 0;      // on the monotonic clock, while playing
        std::optional<bool> muted; // none: the muted attribute's
        double volume = 1;
        double rate = 1;
    };

    State& stateOf(Element& element);
    double currentTime(const State& state) const;
    void play(Element& element);
    void pause(Element& element);
    void queue(Element& element, const char* type);
    void schedule(double seconds);
    void run();
    void forgetAll();

    ScriptBindings& m_bindings;
    FrameCalls& m_frame;
    int m_timer;
    bool m_armed = false;
    double m_armedFor = 0; // when the armed timer is due, on the monotonic clock
    double m_nextTimeUpdate = 0;
    std::unordered_map<const Node*, State> m_states;
    std::vector<std::pair<std::weak_ptr<Node>, std::string>> m_events; // in the order queued
    bool m_refusalLogged = false;

    // The methods script calls, and their tables.
    duk_ret_t play2(duk_context* c);
    duk_ret_t pause2(duk_context* c);
    duk_ret_t load(duk_context* c);
    duk_ret_t canPlayType(duk_context* c);
    static const ScriptBindings::MemberMethodOf<MediaElements> MediaMethods[4];
    duk_ret_t setCurrentTime(duk_context* c);
    duk_ret_t muted(duk_context* c);
    duk_ret_t setMuted(duk_context* c);
    duk_ret_t setVolume(duk_context* c);
    duk_ret_t setPlaybackRate(duk_context* c);
};

} // namespace WebKit
