// What CSS transitions and keyframe animations are made of, apart from any page: the longhands
// of `transition` and `animation` (and their -webkit- names) as lists kept as getComputedStyle
// writes them, the two shorthands, the timing functions (the named eases, cubic-bezier, steps),
// an animation's timing at a moment (its phase, iteration and progress through the iteration, by
// delay, iteration count, direction and fill mode) and the value between two computed values of a
// property (lengths, numbers, colours and transforms interpolate; other values change half way,
// and visibility is visible throughout when either end is).
//
//     auto longhands = expandAnimationShorthand(tokens); // animation: spin 1s linear infinite
//     AnimationMoment moment = momentOf(spec, 0.25);
//     CssValue left = interpolateCssValue(CssProperty::Left, from, to, moment.progress);
#pragma once

#include "platform/webkit/detail/ComputedStyle.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace WebKit::detail {

struct TimingFunction {
    enum class Kind : unsigned char { Bezier, Steps };
    enum class Jump : unsigned char { Start, End, None, Both };
    Kind kind = Kind::Bezier;
    double x1 = 0.25, y1 = 0.1, x2 = 0.25, y2 = 1; // ease
    int steps = 1;
    Jump jump = Jump::End;
    std::string_view name = "ease"; // the keyword it was written as; empty for a function

    // The output progress for an input progress in [0, 1] (a curve may leave [0, 1] between).
    double at(double progress) const;
};

// A timing function from one component (a keyword, cubic-bezier(…) or steps(…)), and as
// getComputedStyle writes it back.
std::optional<TimingFunction> parseTimingFunction(const std::vector<CssToken>& component);
std::string timingFunctionText(const TimingFunction& function);
// The item `index` of an animation-timing-function list value (a shorter list repeats).
TimingFunction timingFunctionAt(const CssValue& list, size_t index);

// The longhands' values: List values whose `number` the page host reads without the text (the
// longest of durations and delays in seconds, the count of names that are not none). Nothing for
// a value the longhand does not take.
enum class AnimationList : unsigned char {
    Duration,
    Delay,
    TimingFunction,
    Name,
    IterationCount,
    Direction,
    FillMode,
    PlayState,
    TransitionProperty,
};
std::optional<CssValue> parseAnimationList(AnimationList kind, const std::vector<CssToken>& tokens);
// `transition` and `animation`: every longhand, each a list of as many items as the shorthand has.
std::optional<std::vector<std::pair<CssProperty, CssValue>>>
expandTransitionShorthand(const std::vector<CssToken>& tokens);
std::optional<std::vector<std::pair<CssProperty, CssValue>>>
expandAnimationShorthand(const std::vector<CssToken>& tokens);

// One animation of an element's style, its list items taken in turn (a shorter list repeats).
struct AnimationSpec {
    enum class Direction : unsigned char { Normal, Reverse, Alternate, AlternateReverse };
    enum class Fill : unsigned char { None, Forwards, Backwards, Both };
    std::string name;
    double duration = 0; // seconds
    double delay = 0;
    double iterations = 1; // infinity for infinite
    TimingFunction timing;
    Direction direction = Direction::Normal;
    Fill fill = Fill::None;
    bool paused = false;

    // The time it is active: duration × iterations (0 when the duration is).
    double activeDuration() const;
};
std::vector<AnimationSpec> animationsOf(const ComputedStyle& style);

// One transition of an element's style: of one property, or of all.
struct TransitionSpec {
    std::optional<CssProperty> property; // none: every property ("all"), unless `none`
    bool none = false;                   // "none", or a property the host does not know
    double duration = 0;
    double delay = 0;
    TimingFunction timing;
};
std::vector<TransitionSpec> transitionsOf(const ComputedStyle& style);

// Where an animation stands `localTime` seconds after it began.
struct AnimationMoment {
    enum class Phase : unsigned char { Before, Active, After };
    Phase phase = Phase::Before;
    bool applies = false; // active, or filling: its keyframes give values
    double iteration = 0; // the current iteration (for the events)
    double progress = 0;  // through that iteration, in [0, 1], direction applied
    double elapsed = 0;   // the active time (for the events' elapsedTime)
};
AnimationMoment momentOf(const AnimationSpec& spec, double localTime);

// Whether animations and transitions may set the property (the animation and transition
// longhands and display may not).
bool isAnimatableProperty(CssProperty property);
// Whether the two values interpolate (rather than change at once): what a transition runs for.
bool interpolates(CssProperty property, const CssValue& from, const CssValue& to);
// The value `progress` of the way from `from` to `to`.
CssValue interpolateCssValue(CssProperty property, const CssValue& from, const CssValue& to, double progress);

// Whether declarations (an element's own style, name and value) ask for a transition that takes
// time.
bool asksForTransitions(const std::vector<std::pair<std::string, std::string>>& declarations);

// The items of a list value's text, split at its top-level commas.
std::vector<std::string_view> listItems(std::string_view text);

} // namespace WebKit::detail
