#include "platform/webkit/detail/PageAnimations.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/webkit/Element.h"
#include "platform/webkit/PageTurn.h"

#include <algorithm>
#include <cmath>

namespace WebKit::detail {

namespace {

using Phase = AnimationMoment::Phase;

// The index of the frame boundary at or before `seconds` on the monotonic clock (a timer woken
// at a boundary may read the clock a hair short of it).
long long animationFrameAt(double seconds)
{
    return static_cast<long long>(std::floor(seconds * PageAnimations::FramesPerSecond + 1e-6));
}

bool sameCssValue(const CssValue& a, const CssValue& b)
{
    return a.kind == b.kind && a.number == b.number && a.keyword == b.keyword && a.color == b.color &&
           a.text == b.text;
}

const CssValue* beforeValue(const std::vector<std::pair<CssProperty, CssValue>>& values, CssProperty property)
{
    for (const auto& [p, value] : values)
        if (p == property)
            return &value;
    return nullptr;
}

TransformList transformListOf(const CssValue& value)
{
    return value.kind == CssValue::Kind::Transform ? parseTransformText(value.text).value_or(TransformList{})
                                                   : TransformList{};
}

// Times in whole microseconds (as browsers keep an animation's time) from the page's start.
double microseconds(double seconds)
{
    return std::round(seconds * 1e6) / 1e6;
}

} // namespace

PageAnimations::PageAnimations(Client client, size_t maximumRunning,
                               std::chrono::milliseconds eventTimePerTurn)
    : m_client(std::move(client)), m_maximum(maximumRunning), m_eventTime(eventTimePerTurn),
      m_origin(Foundation::Clock::monotonic())
{
}

double PageAnimations::time() const
{
    return m_frozen ? *m_frozen : microseconds(Foundation::Clock::monotonic() - m_origin);
}

PageAnimations::ElementState* PageAnimations::stateOf(const Element& element)
{
    if (m_index.empty()) // a page of no animations, asked of each of its elements
        return nullptr;
    auto found = m_index.find(&element);
    if (found == m_index.end())
        return nullptr;
    // A state of an element that is gone may be found at the address of a new one.
    if (found->second->node.lock().get() != &element) {
        erase(found->second);
        return nullptr;
    }
    return &*found->second;
}

PageAnimations::States::iterator PageAnimations::erase(States::iterator state)
{
    for (auto& animation : state->animations)
        release(animation.live);
    m_live -= std::min(m_live, state->transitions.size());
    m_index.erase(state->element);
    m_tickingStale = true;
    return m_states.erase(state);
}

bool PageAnimations::ticks(const ElementState& state)
{
    if (!state.transitions.empty())
        return true;
    for (const auto& animation : state.animations)
        if (animation.live)
            return true;
    return false;
}

const std::vector<PageAnimations::States::iterator>& PageAnimations::ticking()
{
    if (m_tickingStale) {
        m_ticking.clear();
        for (auto state = m_states.begin(); state != m_states.end(); ++state)
            if (ticks(*state))
                m_ticking.push_back(state);
        m_tickingStale = false;
    }
    return m_ticking;
}

bool PageAnimations::admit()
{
    if (m_live < m_maximum) {
        ++m_live;
        return true;
    }
    ++m_refused;
    say(m_saidRefused, m_lastRefusal, [&] {
        return Foundation::format(
            "Animation not started: the page has %zu running animations and transitions, "
            "as many as it may have (%zu refused)",
            m_live, m_refused);
    });
    return false;
}

void PageAnimations::release(bool& live)
{
    if (live && m_live > 0)
        --m_live;
    live = false;
}

void PageAnimations::say(bool& said, std::chrono::steady_clock::time_point& last,
                         const std::function<std::string()>& text)
{
    auto now = std::chrono::steady_clock::now();
    if (said && now - last < std::chrono::seconds(1))
        return;
    m_client.console("warn", text());
    said = true;
    last = now;
}

bool PageAnimations::leavesAlone(const Element& element, const ComputedStyle& style)
{
    return specsOf(style).empty() && transitionsOf(style).empty() && !stateOf(element);
}

void PageAnimations::animate(const Element& element, const ComputedStyle& parent, ComputedStyle& style,
                             const StyleResolver& styles, const CssPropertySet& important)
{
    const std::vector<AnimationSpec>& specs = specsOf(style);
    auto transitions = transitionsOf(style);
    ElementState* state = stateOf(element);
    if (!state) {
        if (specs.empty() && transitions.empty())
            return; // the way of almost every element: nothing moves it
        auto node = std::const_pointer_cast<Node>(element.weak_from_this().lock());
        if (!node)
            return;
        m_states.push_back(ElementState{node, &element, {}, {}, {}, {}, 1, {}, 0});
        m_index[&element] = std::prev(m_states.end());
        state = &m_states.back();
    }
    const double now = time();
    m_tickingStale = true;
    state->pass = m_pass;
    state->important = important;
    updateAnimations(*state, specs, style, parent, styles, now);
    updateTransitions(*state, transitions, style, now);
    state->underlyingTransform = transformListOf(style.value(CssProperty::Transform));
    state->underlyingOpacity = style.value(CssProperty::Opacity).number;

    valuesAt(*state, now, [&](CssProperty property, const CssValue* value, const TransformList* transform) {
        if (transform) {
            CssValue written;
            written.kind = CssValue::Kind::Transform;
            written.text = transformText(*transform);
            style.set(property, written);
        } else {
            style.set(property, *value);
        }
    });
    // What runs keeps its box a layer of its own, whatever it shows at the moment.
    auto mark = [&](CssProperty property) {
        if (property == CssProperty::Transform || property == CssProperty::Opacity)
            style.markAnimated(property);
    };
    for (const auto& animation : state->animations)
        if (animation.live)
            for (const auto& track : animation.tracks)
                mark(track.property);
    for (const auto& transition : state->transitions)
        mark(transition.property);

    if (state->animations.empty() && state->transitions.empty() && state->before.empty()) {
        erase(m_index[&element]);
        return;
    }
    if (moves(*state))
        arm();
}

// Pages give many elements the same animations: the lists of the last style read are kept with what
// they were read into.
const std::vector<AnimationSpec>& PageAnimations::specsOf(const ComputedStyle& style)
{
    static_assert(size_t(CssProperty::AnimationPlayState) - size_t(CssProperty::AnimationName) + 1 == 8,
                  "the animation lists follow each other");
    static const std::vector<AnimationSpec> none;
    if (style.value(CssProperty::AnimationName).number <= 0)
        return none;
    bool same = true;
    for (size_t i = 0; i < m_lastLists.size(); ++i) {
        const std::string& text = style.value(CssProperty(size_t(CssProperty::AnimationName) + i)).text;
        if (m_lastLists[i] != text) {
            m_lastLists[i] = text;
            same = false;
        }
    }
    if (!same || m_lastSpecs.empty())
        m_lastSpecs = animationsOf(style);
    return m_lastSpecs;
}

void PageAnimations::updateAnimations(ElementState& state, const std::vector<AnimationSpec>& specs,
                                      ComputedStyle& style, const ComputedStyle& parent,
                                      const StyleResolver& styles, double now)
{
    std::vector<Animation> kept;
    for (const auto& spec : specs) {
        if (spec.name == "none")
            continue;
        const CssKeyframesRule* rule = styles.keyframes(spec.name);
        // A name the element had keeps its animation: its time and its events so far.
        auto had = std::find_if(state.animations.begin(), state.animations.end(),
                                [&](const Animation& a) { return a.spec.name == spec.name; });
        Animation animation;
        if (had != state.animations.end()) {
            animation = std::move(*had);
            state.animations.erase(had);
        } else {
            if (!rule)
                continue; // no keyframes, no animation
            animation.start = now;
            animation.live = admit();
            animation.refused = !animation.live;
        }
        if (spec.paused && !animation.held)
            animation.held = now - animation.start;
        else if (!spec.paused && animation.held) {
            animation.start = now - *animation.held;
            animation.held.reset();
        }
        animation.spec = spec;
        animation.tracks = rule && !animation.refused ? tracksOf(*rule, style, parent) : std::vector<Track>{};
        kept.push_back(std::move(animation));
    }
    for (auto& dropped : state.animations)
        release(dropped.live);
    state.animations = std::move(kept);
}

// Each property's keyframes, their values computed as the element's own would be (ems of its
// font, currentcolor its colour); a property missing at 0 or 1 takes the element's own value
// there.
std::vector<PageAnimations::Track> PageAnimations::tracksOf(const CssKeyframesRule& rule,
                                                            ComputedStyle& style, const ComputedStyle& parent)
{
    std::vector<Track> tracks;
    auto computed = [&](CssProperty property, const CssValue& declared) {
        CssValue own = style.value(property);
        style.apply(property, declared, parent);
        CssValue value = style.value(property);
        style.set(property, own);
        if (value.isKeyword("currentcolor"))
            value = style.value(CssProperty::Color);
        return value;
    };
    for (const auto& keyframe : rule.keyframes) {
        std::optional<TimingFunction> timing;
        for (const auto& longhand : keyframe.longhands)
            if (longhand.property == CssProperty::AnimationTimingFunction)
                timing = timingFunctionAt(longhand.value, 0);
        for (const auto& longhand : keyframe.longhands) {
            if (!isAnimatableProperty(longhand.property))
                continue;
            auto track = std::find_if(tracks.begin(), tracks.end(),
                                      [&](const Track& t) { return t.property == longhand.property; });
            if (track == tracks.end())
                track = tracks.insert(tracks.end(), Track{longhand.property, {}});
            CssValue value = computed(longhand.property, longhand.value);
            TransformList transform = transformListOf(value);
            track->frames.push_back({keyframe.offset, std::move(value), std::move(transform), timing});
        }
    }
    for (auto& track : tracks) {
        auto& frames = track.frames;
        std::stable_sort(frames.begin(), frames.end(),
                         [](const Frame& a, const Frame& b) { return a.offset < b.offset; });
        // Of keyframes at one offset, the last written gives the value.
        for (size_t i = frames.size(); i-- > 1;)
            if (frames[i - 1].offset == frames[i].offset)
                frames.erase(frames.begin() + ptrdiff_t(i - 1));
        const CssValue& own = style.value(track.property);
        if (frames.front().offset > 0)
            frames.insert(frames.begin(), Frame{0, own, transformListOf(own), std::nullopt});
        if (frames.back().offset < 1)
            frames.push_back(Frame{1, own, transformListOf(own), std::nullopt});
    }
    return tracks;
}

void PageAnimations::updateTransitions(ElementState& state, const std::vector<TransitionSpec>& specs,
                                       const ComputedStyle& style, double now)
{
    // The properties transitions are asked for (the last item naming one rules it).
    bool all = false;
    CssPropertySet named;
    for (const auto& spec : specs) {
        if (spec.none)
            continue;
        if (spec.property)
            named.add(*spec.property);
        else
            all = true;
    }
    auto specFor = [&](CssProperty property) {
        const TransitionSpec* found = nullptr;
        for (const auto& spec : specs)
            if (!spec.none && (!spec.property || *spec.property == property))
                found = &spec;
        return found;
    };
    std::vector<std::pair<CssProperty, CssValue>> before;
    for (size_t i = 0; i < kCssPropertyCount; ++i) {
        auto property = CssProperty(i);
        if (!isAnimatableProperty(property) || !(all || named.has(property)))
            continue;
        const CssValue& value = style.value(property);
        before.emplace_back(property, value);
        const CssValue* old = beforeValue(state.before, property);
        if (!old || sameCssValue(*old, value))
            continue;
        auto running = std::find_if(state.transitions.begin(), state.transitions.end(),
                                    [&](const Transition& t) { return t.property == property; });
        if (running != state.transitions.end() && sameCssValue(running->to, value))
            continue; // on its way there already
        startTransition(state, property, *specFor(property), value, now);
    }
    // A property no longer asked for stops where it is going.
    std::erase_if(state.transitions, [&](const Transition& t) {
        bool asked = all || named.has(t.property);
        if (!asked && m_live > 0)
            --m_live;
        return !asked;
    });
    state.before = std::move(before);
}

void PageAnimations::startTransition(ElementState& state, CssProperty property, const TransitionSpec& spec,
                                     const CssValue& to, double now)
{
    Transition transition{
        property,   *beforeValue(state.before, property), to, {}, {}, {}, now, spec.delay, spec.duration, 1,
        spec.timing};
    transition.reversingFrom = transition.from;
    auto running = std::find_if(state.transitions.begin(), state.transitions.end(),
                                [&](const Transition& t) { return t.property == property; });
    if (running != state.transitions.end()) {
        // From where the running one stands now; going back the way it came takes the share of
        // the time it had run.
        double progress = transitionProgress(*running, now);
        transition.from = transitionValue(*running, progress);
        transition.reversingFrom = transition.from;
        if (sameCssValue(running->reversingFrom, to)) {
            double factor =
                std::clamp(std::abs(progress * running->shortening) + 1 - running->shortening, 0.0, 1.0);
            transition.reversingFrom = running->to;
            transition.shortening = factor;
            transition.duration = spec.duration * factor;
            transition.delay = spec.delay < 0 ? spec.delay * factor : spec.delay;
        }
        state.transitions.erase(running);
        if (m_live > 0)
            --m_live;
    }
    if (transition.duration + transition.delay <= 0 || !interpolates(property, transition.from, to))
        return; // changes at once
    if (!admit())
        return;
    transition.fromList = transformListOf(transition.from);
    transition.toList = transformListOf(to);
    state.transitions.push_back(std::move(transition));
}

CssValue PageAnimations::transitionValue(const Transition& transition, double progress)
{
    if (transition.property != CssProperty::Transform)
        return interpolateCssValue(transition.property, transition.from, transition.to, progress);
    CssValue value;
    value.kind = CssValue::Kind::Transform;
    value.text = transformText(interpolateTransforms(transition.fromList, transition.toList, progress));
    return value;
}

double PageAnimations::transitionProgress(const Transition& transition, double now)
{
    double local = now - transition.start - transition.delay;
    if (local <= 0)
        return 0;
    if (transition.duration <= 0 || local >= transition.duration)
        return 1;
    return transition.timing.at(local / transition.duration);
}

template <typename Set> void PageAnimations::valuesAt(const ElementState& state, double now, Set&& set) const
{
    for (const auto& animation : state.animations) {
        if (animation.tracks.empty())
            continue;
        AnimationMoment moment = momentOf(animation.spec, animation.held.value_or(now - animation.start));
        if (!moment.applies)
            continue;
        for (const auto& track : animation.tracks) {
            if (state.important.has(track.property))
                continue;
            const auto& frames = track.frames;
            size_t i = 0;
            while (i + 2 < frames.size() && frames[i + 1].offset <= moment.progress)
                ++i;
            const Frame &a = frames[i], &b = frames[i + 1];
            double span = b.offset - a.offset;
            double local = span > 0 ? (moment.progress - a.offset) / span : 1;
            double eased = a.timing.value_or(animation.spec.timing).at(local);
            if (track.property == CssProperty::Transform) {
                TransformList between = interpolateTransforms(a.transform, b.transform, eased);
                set(track.property, nullptr, &between);
            } else {
                CssValue between = interpolateCssValue(track.property, a.value, b.value, eased);
                set(track.property, &between, nullptr);
            }
        }
    }
    for (const auto& transition : state.transitions) {
        double progress = transitionProgress(transition, now);
        if (transition.property == CssProperty::Transform) {
            TransformList between = interpolateTransforms(transition.fromList, transition.toList, progress);
            set(transition.property, nullptr, &between);
        } else {
            CssValue between =
                interpolateCssValue(transition.property, transition.from, transition.to, progress);
            set(transition.property, &between, nullptr);
        }
    }
}

void PageAnimations::endLayout(bool complete)
{
    if (!complete)
        return;
    for (auto state = m_states.begin(); state != m_states.end();)
        state = state->pass == m_pass ? std::next(state) : erase(state);
}

bool PageAnimations::knowsBefore(const Element& element) const
{
    auto found = m_index.find(&element);
    return found != m_index.end() && !found->second->before.empty();
}

void PageAnimations::removed(const Node& node)
{
    if (m_states.empty())
        return;
    const_cast<Node&>(node).forEachInclusive([&](Node& inside) {
        if (inside.isElement()) {
            auto found = m_index.find(static_cast<const Element*>(&inside));
            if (found != m_index.end())
                erase(found->second);
        }
        return true;
    });
}

void PageAnimations::freeze()
{
    if (m_frozen)
        return;
    m_frozen = time();
    m_events.clear();
    if (m_armed)
        m_client.cancelTimer();
    m_armed = false;
}

bool PageAnimations::moves(const ElementState& state) const
{
    if (m_frozen)
        return false;
    if (!state.transitions.empty())
        return true;
    for (const auto& animation : state.animations)
        if (animation.live && !animation.held)
            return true;
    return false;
}

bool PageAnimations::moves() const
{
    if (!m_tickingStale) {
        for (const auto& state : m_ticking)
            if (moves(*state))
                return true;
        return false;
    }
    for (const auto& state : m_states)
        if (moves(state))
            return true;
    return false;
}

void PageAnimations::arm()
{
    if (m_armed || m_frozen)
        return;
    double now = Foundation::Clock::monotonic();
    long long next = std::max(animationFrameAt(now) + 1, m_lastFrame + 1);
    m_armed = m_client.startTimer(std::max(0.0, double(next) / FramesPerSecond - now));
}

void PageAnimations::frame()
{
    m_armed = false;
    if (m_frozen)
        return;
    if (!m_client.shown()) {
        m_armed = m_client.startTimer(HiddenRecheck);
        return;
    }
    const double now = time();
    m_lastFrame = std::max(m_lastFrame + 1, animationFrameAt(Foundation::Clock::monotonic()));
    bool relayout = false;
    std::vector<Layout::AnimatedLook> looks;
    m_lists.clear();
    // Erasing a state leaves the other states' iterators good; what changes is read anew next frame.
    const std::vector<States::iterator> walked = ticking();
    for (States::iterator state : walked) {
        if (state->node.expired()) {
            erase(state);
            continue;
        }
        CssPropertySet moved;
        for (auto& animation : state->animations) {
            if (animation.refused)
                continue;
            AnimationMoment moment = momentOf(animation.spec, animation.held.value_or(now - animation.start));
            bool changes = animation.live && (!animation.held || animation.reported != moment.phase);
            queueEvents(*state, animation, moment);
            if (changes)
                for (const auto& track : animation.tracks)
                    moved.add(track.property);
            if (moment.phase == Phase::After && animation.live) {
                release(animation.live);
                m_tickingStale = true;
            }
        }
        std::erase_if(state->transitions, [&](const Transition& transition) {
            moved.add(transition.property);
            if (now < transition.start + transition.delay + transition.duration)
                return false;
            queue(*state, "transitionend", std::string(cssPropertyName(transition.property)),
                  transition.duration);
            if (m_live > 0)
                --m_live;
            m_tickingStale = true;
            return true;
        });
        CssPropertySet others = moved;
        others.remove(CssProperty::Transform);
        others.remove(CssProperty::Opacity);
        if (!others.empty()) {
            relayout = true;
        } else if (!moved.empty()) {
            // Between layouts: what the cascade gave, then what runs over it now.
            Layout::AnimatedLook look{state->element, nullptr, std::nullopt};
            TransformList transform = state->underlyingTransform;
            double opacity = state->underlyingOpacity;
            valuesAt(*state, now,
                     [&](CssProperty property, const CssValue* value, const TransformList* list) {
                         if (list)
                             transform = *list;
                         else if (property == CssProperty::Opacity)
                             opacity = value->number;
                     });
            if (moved.has(CssProperty::Transform))
                look.transform = &m_lists.emplace_back(std::move(transform));
            if (moved.has(CssProperty::Opacity))
                look.opacity = float(opacity);
            looks.push_back(look);
        }
    }
    if (relayout || (!looks.empty() && !m_client.redraw(looks)))
        m_client.relayout();
    dispatchEvents();
    if (moves() || !m_events.empty())
        arm();
}

void PageAnimations::queueEvents(const ElementState& state, Animation& animation,
                                 const AnimationMoment& moment)
{
    const AnimationSpec& spec = animation.spec;
    const std::optional<Phase> was = animation.reported;
    const double active = spec.activeDuration();
    const bool begun = was == Phase::Active || was == Phase::After;
    if (!begun && moment.phase != Phase::Before)
        queue(state, "animationstart", spec.name, std::clamp(-spec.delay, 0.0, active));
    if (was == Phase::Active && moment.phase == Phase::Active && moment.iteration != animation.iteration) {
        // One a frame however many iterations passed since the last (as browsers send them).
        queue(state, "animationiteration", spec.name, moment.iteration * spec.duration);
        if (std::abs(moment.iteration - animation.iteration) > 1 && !m_saidSkipped) {
            m_saidSkipped = true;
            m_client.console("warn",
                             Foundation::format("Animation \"%s\" iterates faster than the page's frames: "
                                                "one animationiteration a frame is sent, the rest skipped",
                                                spec.name));
        }
    }
    if (moment.phase == Phase::After && was != Phase::After)
        queue(state, "animationend", spec.name, active);
    animation.reported = moment.phase;
    animation.iteration = moment.iteration;
}

void PageAnimations::queue(const ElementState& state, std::string type, std::string name, double elapsed)
{
    if (m_events.size() >= m_maximum) {
        ++m_dropped;
        say(m_saidDropped, m_lastDrop, [&] {
            return Foundation::format(
                "Animation event not sent: the page has %zu waiting, as many as it may have (%zu dropped)",
                m_events.size(), m_dropped);
        });
        return;
    }
    m_events.push_back({state.node, std::move(type), std::move(name), microseconds(elapsed)});
}

// Within the script time a page's timers have in a turn, and only while the pages' turn is free:
// the rest at the next frame.
void PageAnimations::dispatchEvents()
{
    const auto ends = std::chrono::steady_clock::now() + m_eventTime;
    for (size_t sent = 0; !m_events.empty() && !m_frozen; ++sent) {
        if (sent > 0 && (PageTurn::isTaken() || std::chrono::steady_clock::now() >= ends))
            break;
        Event event = std::move(m_events.front());
        m_events.pop_front();
        if (auto node = event.node.lock(); node && node->isElement())
            m_client.fire(static_cast<Element&>(*node), event.type, event.name, event.elapsed);
    }
}

} // namespace WebKit::detail
