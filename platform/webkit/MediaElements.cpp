#include "platform/webkit/detail/MediaElements.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/String.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/Element.h"
#include "platform/webkit/PageTurn.h"
#include "platform/webkit/detail/FrameCalls.h"
#include "platform/webkit/detail/ScriptBindings.h"
#include "platform/webkit/detail/ScriptHost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace WebKit {

namespace {

// Events waiting to go out, at most: a page that plays and pauses in a loop queues no more.
constexpr size_t MaximumQueuedMediaEvents = 1000;

// The platform's media types its player takes (MP4 and QuickTime movies, AAC and MP3 sound).
bool playableMediaType(std::string_view type)
{
    std::string base = Foundation::asciiLowercase(Foundation::trim(type.substr(0, type.find(';'))));
    for (std::string_view known : {"video/mp4", "video/quicktime", "video/x-m4v", "audio/mp4", "audio/mpeg",
                                   "audio/mp3", "audio/aac", "audio/x-m4a"})
        if (base == known)
            return true;
    return false;
}

} // namespace

MediaElements::MediaElements(ScriptBindings& bindings, FrameCalls& frame)
    : m_bindings(bindings), m_frame(frame),
      m_timer(bindings.nativeTimer([this] { run(); }, [this] { forgetAll(); }))
{
}

MediaElements::~MediaElements() = default;

MediaElements::State& MediaElements::stateOf(Element& element)
{
    auto it = m_states.find(&element);
    if (it != m_states.end() && it->second.node.lock().get() == &element)
        return it->second;
    if (m_states.size() >= 64 && m_states.size() % 64 == 0)
        std::erase_if(m_states, [](const auto& entry) { return entry.second.node.expired(); });
    State& state = m_states[&element];
    state = State{};
    state.node = element.shared_from_this();
    return state;
}

double MediaElements::currentTime(const State& state) const
{
    if (state.paused)
        return state.position;
    return state.position + (Foundation::Clock::monotonic() - state.startedAt) * state.rate;
}

duk_ret_t MediaElements::play2(duk_context* c)
{
    play(m_bindings.thisElement(c));
    return 0;
}

duk_ret_t MediaElements::pause2(duk_context* c)
{
    pause(m_bindings.thisElement(c));
    return 0;
}

duk_ret_t MediaElements::load(duk_context* c)
{
    Element& media = m_bindings.thisElement(c);
    State& state = stateOf(media);
    bool wasPlaying = !state.paused;
    state.paused = true;
    state.ended = false;
    state.position = 0;
    queue(media, "emptied");
    if (wasPlaying)
        queue(media, "pause");
    return 0;
}

duk_ret_t MediaElements::canPlayType(duk_context* c)
{
    duk_push_string(c, playableMediaType(ScriptBindings::stringArgument(c, 0)) ? "maybe" : "");
    return 1;
}

const ScriptBindings::MemberMethodOf<MediaElements> MediaElements::MediaMethods[] = {
    {"play", 0, &MediaElements::play2},
    {"pause", 0, &MediaElements::pause2},
    {"load", 0, &MediaElements::load},
    {"canPlayType", 1, &MediaElements::canPlayType},
};

duk_ret_t MediaElements::setCurrentTime(duk_context* c)
{
    double value = duk_to_number(c, 0);
    if (!std::isfinite(value))
        throw DomError("TypeError",
                       "Failed to set the 'currentTime' property on 'HTMLMediaElement': The provided "
                       "double value is non-finite.");
    Element& media = m_bindings.thisElement(c);
    State& state = stateOf(media);
    state.position = std::max(0.0, value);
    state.startedAt = Foundation::Clock::monotonic();
    state.ended = false;
    for (const char* type : {"seeking", "timeupdate", "seeked"})
        queue(media, type);
    return 0;
}

duk_ret_t MediaElements::muted(duk_context* c)
{
    State& state = stateOf(m_bindings.thisElement(c));
    duk_push_boolean(c, state.muted.value_or(m_bindings.thisElement(c).hasAttribute("muted")));
    return 1;
}

duk_ret_t MediaElements::setMuted(duk_context* c)
{
    Element& media = m_bindings.thisElement(c);
    State& state = stateOf(media);
    bool muted = duk_to_boolean(c, 0);
    bool before = state.muted.value_or(media.hasAttribute("muted"));
    state.muted = muted;
    if (muted != before)
        queue(media, "volumechange");
    return 0;
}

duk_ret_t MediaElements::setVolume(duk_context* c)
{
    double volume = duk_to_number(c, 0);
    if (!(volume >= 0 && volume <= 1))
        throw DomError("IndexSizeError", "Failed to set the 'volume' property on 'HTMLMediaElement': The "
                                         "volume provided is outside the range [0, 1].");
    Element& media = m_bindings.thisElement(c);
    State& state = stateOf(media);
    if (state.volume != volume) {
        state.volume = volume;
        queue(media, "volumechange");
    }
    return 0;
}

duk_ret_t MediaElements::setPlaybackRate(duk_context* c)
{
    double rate = duk_to_number(c, 0);
    if (!std::isfinite(rate))
        return 0;
    Element& media = m_bindings.thisElement(c);
    State& state = stateOf(media);
    state.position = currentTime(state);
    state.startedAt = Foundation::Clock::monotonic();
    state.rate = rate;
    queue(media, "ratechange");
    return 0;
}

void MediaElements::install()
{
    duk_context* c = m_bindings.heap().context();
    duk_push_heapptr(c, m_bindings.mediaPrototype());
    m_bindings.methods(*this, MediaMethods);
    m_bindings.accessor(-1, "paused", [this](duk_context* c) {
        duk_push_boolean(c, stateOf(m_bindings.thisElement(c)).paused);
        return duk_ret_t(1);
    });
    m_bindings.accessor(-1, "ended", [this](duk_context* c) {
        duk_push_boolean(c, stateOf(m_bindings.thisElement(c)).ended);
        return duk_ret_t(1);
    });
    m_bindings.accessor(
        -1, "currentTime",
        [this](duk_context* c) {
            duk_push_number(c, currentTime(stateOf(m_bindings.thisElement(c))));
            return duk_ret_t(1);
        },
        [this](duk_context* c) { return setCurrentTime(c); });
    m_bindings.accessor(-1, "duration", [](duk_context* c) {
        duk_push_nan(c); // nothing is decoded: no duration is known
        return duk_ret_t(1);
    });
    m_bindings.accessor(
        -1, "muted", [this](duk_context* c) { return muted(c); },
        [this](duk_context* c) { return setMuted(c); });
    m_bindings.accessor(
        -1, "volume",
        [this](duk_context* c) {
            duk_push_number(c, stateOf(m_bindings.thisElement(c)).volume);
            return duk_ret_t(1);
        },
        [this](duk_context* c) { return setVolume(c); });
    m_bindings.accessor(
        -1, "playbackRate",
        [this](duk_context* c) {
            duk_push_number(c, stateOf(m_bindings.thisElement(c)).rate);
            return duk_ret_t(1);
        },
        [this](duk_context* c) { return setPlaybackRate(c); });
    for (const char* name : {"defaultPlaybackRate"}) {
        m_bindings.accessor(-1, name, [](duk_context* c) {
            duk_push_number(c, 1);
            return duk_ret_t(1);
        });
    }
    m_bindings.accessor(-1, "readyState", [](duk_context* c) {
        duk_push_int(c, 0); // HAVE_NOTHING: nothing is decoded
        return duk_ret_t(1);
    });
    m_bindings.accessor(-1, "seeking", [](duk_context* c) {
        duk_push_false(c);
        return duk_ret_t(1);
    });
    m_bindings.accessor(-1, "error", [](duk_context* c) {
        duk_push_null(c);
        return duk_ret_t(1);
    });
    // The attributes as properties: flags, words, and addresses made absolute.
    for (const char* name : {"autoplay", "loop", "controls", "defaultMuted"}) {
        std::string attribute = std::string_view(name) == "defaultMuted" ? "muted" : name;
        m_bindings.accessor(
            -1, name,
            [this, attribute](duk_context* c) {
                duk_push_boolean(c, m_bindings.thisElement(c).hasAttribute(attribute));
                return duk_ret_t(1);
            },
            [this, attribute](duk_context* c) {
                if (duk_to_boolean(c, 0))
                    m_bindings.thisElement(c).setAttribute(attribute, "");
                else
                    m_bindings.thisElement(c).removeAttribute(attribute);
                return duk_ret_t(0);
            });
    }
    for (const char* name : {"src", "poster", "preload", "currentSrc"}) {
        std::string attribute = std::string_view(name) == "currentSrc" ? "src" : name;
        bool address = attribute != "preload";
        m_bindings.accessor(
            -1, name,
            [this, attribute, address](duk_context* c) {
                std::string value = m_bindings.thisElement(c).attribute(attribute).value_or("");
                if (address && !value.empty())
                    value = m_bindings.host().resolve(value).value_or(value);
                if (!address && value.empty())
                    value = "metadata";
                ScriptBindings::pushString(c, value);
                return duk_ret_t(1);
            },
            std::string_view(name) == "currentSrc"
                ? ScriptHeap::Native{}
                : ScriptHeap::Native([this, attribute](duk_context* c) {
                      m_bindings.thisElement(c).setAttribute(attribute, ScriptBindings::stringArgument(c, 0));
                      return duk_ret_t(0);
                  }));
    }
    duk_pop(c);
}

void MediaElements::play(Element& element)
{
    State& state = stateOf(element);
    ScriptHost& host = m_bindings.host();
    if (!m_frame.mayPlayMedia()) {
        if (!m_refusalLogged) {
            m_refusalLogged = true;
            host.logPageLine("Page: refused to play a video or audio element without a touch of the page "
                             "(further refusals on this page are not logged)");
        }
        return;
    }
    if (state.ended) {
        state.ended = false;
        state.position = 0;
    }
    if (!state.paused)
        return;
    state.paused = false;
    state.startedAt = Foundation::Clock::monotonic();
    queue(element, "play");
    queue(element, "playing");
    if (m_nextTimeUpdate < Foundation::Clock::monotonic())
        m_nextTimeUpdate = Foundation::Clock::monotonic() + TimeUpdateInterval;
}

void MediaElements::pause(Element& element)
{
    State& state = stateOf(element);
    if (state.paused)
        return;
    state.position = currentTime(state);
    state.paused = true;
    queue(element, "timeupdate");
    queue(element, "pause");
}

void MediaElements::queue(Element& element, const char* type)
{
    if (m_events.size() >= MaximumQueuedMediaEvents)
        return;
    m_events.emplace_back(element.shared_from_this(), type);
    schedule(0);
}

void MediaElements::schedule(double seconds)
{
    double due = Foundation::Clock::monotonic() + seconds;
    if (m_armed && m_armedFor <= due)
        return;
    m_armed = m_bindings.host().startTimer(m_timer, seconds, false);
    m_armedFor = due;
}

void MediaElements::run()
{
    m_armed = false;
    double now = Foundation::Clock::monotonic();
    bool playing = false;
    for (auto& entry : m_states) {
        State& state = entry.second;
        auto alive = state.node.lock();
        if (!alive || state.paused)
            continue;
        playing = true;
        if (now >= m_nextTimeUpdate && m_events.size() < MaximumQueuedMediaEvents)
            m_events.emplace_back(alive, "timeupdate");
    }
    if (playing && now >= m_nextTimeUpdate)
        m_nextTimeUpdate = now + TimeUpdateInterval;
    // The events in the order queued, within the time a page's timers have in a turn.
    const PageTurn::Share share(m_bindings.host().settings().limits.scriptTimePerTurn);
    std::vector<std::pair<std::weak_ptr<Node>, std::string>> due;
    due.swap(m_events);
    size_t sent = 0;
    for (; sent < due.size(); ++sent) {
        if (m_bindings.heap().isDisabled())
            return;
        if (sent > 0 && share.isOver())
            break;
        if (auto node = due[sent].first.lock())
            m_bindings.fire(node.get(), due[sent].second, false, false);
    }
    m_events.insert(m_events.begin(), std::make_move_iterator(due.begin() + ptrdiff_t(sent)),
                    std::make_move_iterator(due.end()));
    if (!m_events.empty())
        schedule(0);
    else if (playing)
        schedule(std::max(0.0, m_nextTimeUpdate - Foundation::Clock::monotonic()));
}

void MediaElements::forgetAll()
{
    m_armed = false;
    m_events.clear();
    // What plays stops with the page's timers.
    for (auto& entry : m_states) {
        State& state = entry.second;
        if (!state.paused) {
            state.position = currentTime(state);
            state.paused = true;
        }
    }
}

} // namespace WebKit
