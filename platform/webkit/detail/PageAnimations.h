// A page's CSS transitions and keyframe animations, on the page's clock. The cascade hands it
// every style it resolves (StyleAnimator): an element's animation-name list starts an animation
// of each name its sheets have @keyframes for (at the moment the style is first seen; a name kept
// keeps its animation, and pausing holds its time), a change of a value that a transition-property
// names starts a transition from the value the element showed to the new one (reversing one under
// way takes as much less time as it had run), and the values the animations and transitions give
// at the moment are written over the style: so getComputedStyle, the layout and the picture all
// show the moment. Between layouts the page's frame timer (one of its timers, sixty a second at
// most, on the clock's frame boundaries, while anything runs and only while the page is shown)
// sends the events (animationstart, animationiteration at most once a frame, animationend,
// transitionend; the webkit names reach listeners of those only) and has the page drawn as it
// stands: moved transforms and opacities are drawn again without a layout, anything else is laid
// out again.
//
// Bounded as the page's timers are: at most as many animations and transitions run at once as
// the page may have live timers (past that one does not start, and the console says so, once a
// second at most); events wait at most in as many (past that they are dropped, said as well);
// the events of a frame take at most the script time a page's timers have per turn (the rest wait
// for the next frame); an animation whose iterations outrun its frames sends one
// animationiteration a frame (said once). A page whose scripts and timers are stopped shows the
// moment it stopped at from then on. Main thread only.
#pragma once

#include "platform/webkit/Layout.h"
#include "platform/webkit/detail/CssAnimations.h"
#include "platform/webkit/detail/StyleResolver.h"
#include "platform/webkit/detail/Transforms.h"

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace WebKit {
class Node;
}

namespace WebKit::detail {

class PageAnimations final : public StyleAnimator {
public:
    static constexpr int FramesPerSecond = 60;
    // A hidden page looks again this often whether it is shown.
    static constexpr double HiddenRecheck = 0.25;

    struct Client {
        // Fires an animation or transition event at the element; `name` is the animation's, or the
        // transitioned property's, `elapsed` the event's elapsedTime.
        std::function<void(Element& element, std::string_view type, const std::string& name, double elapsed)>
            fire;
        // Only transforms and opacities moved: draw them so without a layout (false when the
        // layout cannot: the page is laid out again).
        std::function<bool(const std::vector<Layout::AnimatedLook>& looks)> redraw;
        // Something else moved: lay the page out again.
        std::function<void()> relayout;
        std::function<bool()> shown;
        std::function<void(std::string_view level, std::string_view text)> console;
        // The page's timer that brings the next frame: started (false when the page may start
        // none now), and cancelled.
        std::function<bool(double seconds)> startTimer;
        std::function<void()> cancelTimer;
    };

    PageAnimations(Client client, size_t maximumRunning, std::chrono::milliseconds eventTimePerTurn);
    PageAnimations(const PageAnimations&) = delete;
    PageAnimations& operator=(const PageAnimations&) = delete;

    void animate(const Element& element, const ComputedStyle& parent, ComputedStyle& style,
                 const StyleResolver& styles, const CssPropertySet& important) override;
    bool leavesAlone(const Element& element, const ComputedStyle& style) override;

    // A layout of the whole document begins, and ends (`complete`: nothing was cut): the elements
    // it did not style (gone, display:none) lose their animations and transitions, without events.
    void beginLayout() { ++m_pass; }
    void endLayout(bool complete);
    // The frame timer is due.
    void frame();
    // The page's timers stopped for good: nothing moves from now on.
    void freeze();
    // `node` and what it holds left the document: their animations and transitions end, without
    // events.
    void removed(const Node& node);
    // Whether the element's values before a change are known (its style was seen with a
    // transition), so that a change of them starts one.
    bool knowsBefore(const Element& element) const;
    // Animations and transitions that run (counted against the bound).
    size_t runningCount() const { return m_live; }

private:
    struct Frame {
        double offset;
        CssValue value;
        TransformList transform; // of a transform's value
        std::optional<TimingFunction> timing;
    };
    // One property's keyframes in an animation, computed for the element, from 0 to 1.
    struct Track {
        CssProperty property;
        std::vector<Frame> frames;
    };
    struct Animation {
        AnimationSpec spec;
        std::vector<Track> tracks;
        double start = 0;           // on the clock
        std::optional<double> held; // its time while paused
        std::optional<AnimationMoment::Phase> reported;
        double iteration = 0;
        bool live = false;    // counted as running
        bool refused = false; // past the bound: it never runs
    };
    struct Transition {
        CssProperty property;
        CssValue from, to, reversingFrom;
        TransformList fromList, toList;
        double start = 0, delay = 0, duration = 0;
        double shortening = 1;
        TimingFunction timing;
    };
    struct ElementState {
        std::weak_ptr<Node> node;
        const Element* element;
        std::vector<Animation> animations;
        std::vector<Transition> transitions;
        std::vector<std::pair<CssProperty, CssValue>> before; // the values its last style gave
        // What the cascade gave the properties that move, for the frames between layouts.
        TransformList underlyingTransform;
        double underlyingOpacity = 1;
        CssPropertySet important; // of its last style: animations leave them be
        unsigned pass = 0;
    };
    struct Event {
        std::weak_ptr<Node> node;
        std::string type;
        std::string name;
        double elapsed;
    };
    using States = std::list<ElementState>;

    double time() const;
    ElementState* stateOf(const Element& element);
    States::iterator erase(States::iterator state);
    bool admit();
    void release(bool& live);

    void updateAnimations(ElementState& state, const std::vector<AnimationSpec>& specs, ComputedStyle& style,
                          const ComputedStyle& parent, const StyleResolver& styles, double now);
    std::vector<Track> tracksOf(const CssKeyframesRule& rule, ComputedStyle& style,
                                const ComputedStyle& parent);
    void updateTransitions(ElementState& state, const std::vector<TransitionSpec>& specs,
                           const ComputedStyle& style, double now);
    void startTransition(ElementState& state, CssProperty property, const TransitionSpec& spec,
                         const CssValue& to, double now);
    // Calls `set(property, value, transform)` for each value the element's animations and
    // transitions give at `now`, in the order they override each other (`transform` for the
    // transform's, `value` for the others'): an animation's not where the element's style is
    // !important, a transition's everywhere.
    template <typename Set> void valuesAt(const ElementState& state, double now, Set&& set) const;
    static double transitionProgress(const Transition& transition, double now);
    static CssValue transitionValue(const Transition& transition, double progress);
    void queueEvents(const ElementState& state, Animation& animation, const AnimationMoment& moment);
    void queue(const ElementState& state, std::string type, std::string name, double elapsed);
    void dispatchEvents();
    // Whether anything of the element's, or of any element's, runs and so needs frames.
    bool moves(const ElementState& state) const;
    bool moves() const;
    // Whether a frame has anything to do for the element: a live animation or a transition.
    static bool ticks(const ElementState& state);
    // The states a frame walks, in the order first seen (a page may hold thousands whose
    // animations were refused or have ended: walking those each frame would be the frame's cost).
    const std::vector<States::iterator>& ticking();
    void arm();
    // Says a refusal on the console, once a second at most (as the page's timers do).
    void say(bool& said, std::chrono::steady_clock::time_point& last,
             const std::function<std::string()>& text);
    // The animations of the style's lists.
    const std::vector<AnimationSpec>& specsOf(const ComputedStyle& style);

    Client m_client;
    size_t m_maximum;
    std::chrono::milliseconds m_eventTime;
    States m_states; // in the order first seen: events go in it
    std::unordered_map<const Element*, States::iterator> m_index;
    std::vector<States::iterator> m_ticking;
    bool m_tickingStale = true; // a state was added, changed or erased since m_ticking was read
    std::deque<Event> m_events;
    std::deque<TransformList> m_lists; // what a frame's looks point at
    // The animation lists (name to play state, in the order of the properties) last read, and what
    // they were read into.
    std::array<std::string, 8> m_lastLists;
    std::vector<AnimationSpec> m_lastSpecs;
    size_t m_live = 0;
    unsigned m_pass = 0;
    bool m_armed = false;
    long long m_lastFrame = -1;
    double m_origin; // the page's start on the monotonic clock
    std::optional<double> m_frozen;
    size_t m_refused = 0, m_dropped = 0;
    bool m_saidRefused = false, m_saidDropped = false, m_saidSkipped = false;
    std::chrono::steady_clock::time_point m_lastRefusal, m_lastDrop;
};

} // namespace WebKit::detail
