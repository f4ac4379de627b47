#include "platform/webkit/detail/CssAnimations.h"

#include "platform/foundation/String.h"
#include "platform/webkit/detail/Transforms.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace WebKit::detail {

namespace {

using Type = CssToken::Type;
using Component = std::vector<CssToken>;
using Item = std::vector<Component>;
using Longhands = std::vector<std::pair<CssProperty, CssValue>>;

// The value's items (between top-level commas), each split into components: a token, or a
// function with its arguments. Whitespace separates components and is dropped.
std::vector<Item> itemsOf(const std::vector<CssToken>& tokens)
{
    std::vector<Item> items(1);
    for (size_t i = 0; i < tokens.size(); ++i) {
        const CssToken& token = tokens[i];
        if (token.is(Type::Whitespace))
            continue;
        if (token.is(Type::Comma)) {
            items.emplace_back();
            continue;
        }
        Component component{token};
        if (token.is(Type::Function) || token.is(Type::LeftParen)) {
            for (size_t depth = 1; depth > 0 && ++i < tokens.size();) {
                const CssToken& inside = tokens[i];
                if (inside.is(Type::Function) || inside.is(Type::LeftParen))
                    ++depth;
                else if (inside.is(Type::RightParen))
                    --depth;
                component.push_back(inside);
            }
        }
        items.back().push_back(std::move(component));
    }
    return items;
}

std::string lower(const CssToken& token)
{
    return Foundation::asciiLowercase(token.value);
}

bool isIdent(const Component& component)
{
    return component.size() == 1 && component[0].is(Type::Ident);
}

std::optional<double> timeOf(const Component& component)
{
    if (component.size() != 1 || !component[0].is(Type::Dimension))
        return std::nullopt;
    std::string unit = Foundation::asciiLowercase(component[0].unit);
    if (unit == "s")
        return component[0].number;
    if (unit == "ms")
        return component[0].number / 1000;
    return std::nullopt;
}

std::string timeText(double seconds)
{
    return formatCssNumber(seconds) + "s";
}

std::optional<double> iterationCountOf(const Component& component)
{
    if (isIdent(component) && lower(component[0]) == "infinite")
        return std::numeric_limits<double>::infinity();
    if (component.size() == 1 && component[0].is(Type::Number) && component[0].number >= 0)
        return component[0].number;
    return std::nullopt;
}

std::string iterationCountText(double count)
{
    return std::isinf(count) ? "infinite" : formatCssNumber(count);
}

constexpr std::string_view kDirections[] = {"normal", "reverse", "alternate", "alternate-reverse"};
constexpr std::string_view kFillModes[] = {"none", "forwards", "backwards", "both"};
constexpr std::string_view kPlayStates[] = {"running", "paused"};

template <size_t N>
std::optional<size_t> keywordIn(const Component& component, const std::string_view (&words)[N])
{
    if (!isIdent(component))
        return std::nullopt;
    std::string word = lower(component[0]);
    for (size_t i = 0; i < N; ++i)
        if (words[i] == word)
            return i;
    return std::nullopt;
}

// A name of keyframes: an identifier that is not a keyword of all properties, or a string.
std::optional<std::string> keyframesNameOf(const Component& component)
{
    if (component.size() != 1)
        return std::nullopt;
    const CssToken& token = component[0];
    if (token.is(Type::String))
        return token.value;
    if (!token.is(Type::Ident))
        return std::nullopt;
    std::string word = lower(token);
    if (word == "initial" || word == "inherit" || word == "unset" || word == "default")
        return std::nullopt;
    return word == "none" ? std::string("none") : token.value;
}

CssValue listValue(std::string text, double summary = 0)
{
    CssValue value;
    value.kind = CssValue::Kind::List;
    value.text = std::move(text);
    value.number = summary;
    return value;
}

// Joins the texts of items into a list value whose summary is the largest of `numbers`.
CssValue joined(const std::vector<std::string>& texts, double summary)
{
    std::string text;
    for (const auto& item : texts)
        text += (text.empty() ? "" : ", ") + item;
    return listValue(std::move(text), summary);
}

double solveBezier(const TimingFunction& f, double x)
{
    const double cx = 3 * f.x1, bx = 3 * (f.x2 - f.x1) - cx, ax = 1 - cx - bx;
    const double cy = 3 * f.y1, by = 3 * (f.y2 - f.y1) - cy, ay = 1 - cy - by;
    auto sampleX = [&](double t) { return ((ax * t + bx) * t + cx) * t; };
    auto slopeX = [&](double t) { return (3 * ax * t + 2 * bx) * t + cx; };
    double t = x;
    bool solved = false;
    for (int i = 0; i < 8; ++i) {
        double error = sampleX(t) - x;
        if (std::abs(error) < 1e-7) {
            solved = true;
            break;
        }
        double slope = slopeX(t);
        if (std::abs(slope) < 1e-6)
            break;
        t -= error / slope;
    }
    if (!solved) { // bisection where Newton's steps do not settle
        double low = 0, high = 1;
        t = x;
        for (int i = 0; i < 64 && std::abs(sampleX(t) - x) >= 1e-7; ++i) {
            (sampleX(t) < x ? low : high) = t;
            t = (low + high) / 2;
        }
    }
    return ((ay * t + by) * t + cy) * t;
}

} // namespace

double TimingFunction::at(double progress) const
{
    if (kind == Kind::Steps) {
        double step = std::floor(progress * steps);
        if (jump == Jump::Start || jump == Jump::Both)
            step += 1;
        int jumps = jump == Jump::Both ? steps + 1 : jump == Jump::None ? steps - 1 : steps;
        if (progress >= 0 && step < 0)
            step = 0;
        if (progress <= 1 && step > jumps)
            step = jumps;
        return jumps > 0 ? step / jumps : 0;
    }
    // The curve's ends are its own; beyond them (which no timing here asks for) as far on.
    if (progress <= 0 || progress >= 1 || (x1 == y1 && x2 == y2))
        return progress;
    return solveBezier(*this, progress);
}

std::optional<TimingFunction> parseTimingFunction(const Component& component)
{
    TimingFunction f;
    if (isIdent(component)) {
        struct Named {
            std::string_view name;
            double x1, y1, x2, y2;
        };
        static constexpr Named named[] = {{"ease", 0.25, 0.1, 0.25, 1},
                                          {"linear", 0, 0, 1, 1},
                                          {"ease-in", 0.42, 0, 1, 1},
                                          {"ease-out", 0, 0, 0.58, 1},
                                          {"ease-in-out", 0.42, 0, 0.58, 1}};
        std::string word = lower(component[0]);
        for (const Named& n : named)
            if (word == n.name) {
                f = {TimingFunction::Kind::Bezier, n.x1,  n.y1, n.x2, n.y2, 1,
                     TimingFunction::Jump::End,    n.name};
                return f;
            }
        if (word == "step-start" || word == "step-end") {
            f.kind = TimingFunction::Kind::Steps;
            f.jump = word == "step-start" ? TimingFunction::Jump::Start : TimingFunction::Jump::End;
            f.name = {};
            return f;
        }
        return std::nullopt;
    }
    if (component.empty() || !component[0].is(Type::Function))
        return std::nullopt;
    std::string name = lower(component[0]);
    std::vector<const CssToken*> arguments;
    for (size_t i = 1; i < component.size(); ++i)
        if (!component[i].is(Type::Whitespace) && !component[i].is(Type::Comma) &&
            !component[i].is(Type::RightParen))
            arguments.push_back(&component[i]);
    f.name = {};
    if (name == "cubic-bezier") {
        if (arguments.size() != 4)
            return std::nullopt;
        for (const CssToken* argument : arguments)
            if (!argument->is(Type::Number))
                return std::nullopt;
        f.x1 = arguments[0]->number;
        f.y1 = arguments[1]->number;
        f.x2 = arguments[2]->number;
        f.y2 = arguments[3]->number;
        if (f.x1 < 0 || f.x1 > 1 || f.x2 < 0 || f.x2 > 1)
            return std::nullopt;
        return f;
    }
    if (name == "steps") {
        if (arguments.empty() || arguments.size() > 2 || !arguments[0]->is(Type::Number) ||
            !arguments[0]->integer || arguments[0]->number < 1)
            return std::nullopt;
        f.kind = TimingFunction::Kind::Steps;
        f.steps = int(std::min(arguments[0]->number, 1e6));
        if (arguments.size() == 2) {
            if (!arguments[1]->is(Type::Ident))
                return std::nullopt;
            std::string position = lower(*arguments[1]);
            if (position == "start" || position == "jump-start")
                f.jump = TimingFunction::Jump::Start;
            else if (position == "end" || position == "jump-end")
                f.jump = TimingFunction::Jump::End;
            else if (position == "jump-none" && f.steps > 1)
                f.jump = TimingFunction::Jump::None;
            else if (position == "jump-both")
                f.jump = TimingFunction::Jump::Both;
            else
                return std::nullopt;
        }
        return f;
    }
    return std::nullopt;
}

std::string timingFunctionText(const TimingFunction& f)
{
    if (!f.name.empty())
        return std::string(f.name);
    if (f.kind == TimingFunction::Kind::Bezier)
        return "cubic-bezier(" + formatCssNumber(f.x1) + ", " + formatCssNumber(f.y1) + ", " +
               formatCssNumber(f.x2) + ", " + formatCssNumber(f.y2) + ")";
    static constexpr std::string_view jumps[] = {", start", "", ", jump-none", ", jump-both"};
    return "steps(" + std::to_string(f.steps) + std::string(jumps[size_t(f.jump)]) + ")";
}

std::optional<CssValue> parseAnimationList(AnimationList kind, const std::vector<CssToken>& tokens)
{
    std::vector<std::string> texts;
    double summary = 0;
    auto items = itemsOf(tokens);
    for (const Item& item : items) {
        if (item.size() != 1)
            return std::nullopt;
        const Component& component = item[0];
        switch (kind) {
        case AnimationList::Duration:
        case AnimationList::Delay: {
            auto time = timeOf(component);
            if (!time || (kind == AnimationList::Duration && *time < 0))
                return std::nullopt;
            summary = texts.empty() ? *time : std::max(summary, *time);
            texts.push_back(timeText(*time));
            break;
        }
        case AnimationList::TimingFunction: {
            auto function = parseTimingFunction(component);
            if (!function)
                return std::nullopt;
            texts.push_back(timingFunctionText(*function));
            break;
        }
        case AnimationList::Name: {
            auto name = keyframesNameOf(component);
            if (!name)
                return std::nullopt;
            summary += *name != "none";
            texts.push_back(*name);
            break;
        }
        case AnimationList::IterationCount: {
            auto count = iterationCountOf(component);
            if (!count)
                return std::nullopt;
            texts.push_back(iterationCountText(*count));
            break;
        }
        case AnimationList::Direction:
        case AnimationList::FillMode:
        case AnimationList::PlayState: {
            auto index = kind == AnimationList::Direction  ? keywordIn(component, kDirections)
                         : kind == AnimationList::FillMode ? keywordIn(component, kFillModes)
                                                           : keywordIn(component, kPlayStates);
            if (!index)
                return std::nullopt;
            texts.push_back(lower(component[0]));
            break;
        }
        case AnimationList::TransitionProperty: {
            if (!isIdent(component))
                return std::nullopt;
            std::string word = lower(component[0]);
            if (word == "initial" || word == "inherit" || word == "unset" ||
                (word == "none" && items.size() > 1))
                return std::nullopt;
            texts.push_back(word);
            break;
        }
        }
    }
    return joined(texts, summary);
}

std::optional<Longhands> expandTransitionShorthand(const std::vector<CssToken>& tokens)
{
    std::vector<std::string> properties, durations, timings, delays;
    double longestDuration = 0, longestDelay = 0;
    auto items = itemsOf(tokens);
    for (const Item& item : items) {
        std::optional<std::string> property;
        std::optional<double> duration, delay;
        std::optional<TimingFunction> timing;
        if (item.empty())
            return std::nullopt;
        for (const Component& component : item) {
            if (auto time = timeOf(component)) {
                if (!duration && *time >= 0)
                    duration = time;
                else if (!delay && duration)
                    delay = time;
                else
                    return std::nullopt;
            } else if (auto function = parseTimingFunction(component); function && !timing) {
                timing = function;
            } else if (isIdent(component) && !property) {
                std::string word = lower(component[0]);
                if (word == "initial" || word == "inherit" || word == "unset" ||
                    (word == "none" && items.size() > 1))
                    return std::nullopt;
                property = word;
            } else {
                return std::nullopt;
            }
        }
        properties.push_back(property.value_or("all"));
        durations.push_back(timeText(duration.value_or(0)));
        timings.push_back(timingFunctionText(timing.value_or(TimingFunction{})));
        delays.push_back(timeText(delay.value_or(0)));
        longestDuration = std::max(longestDuration, duration.value_or(0));
        longestDelay = delays.size() == 1 ? delay.value_or(0) : std::max(longestDelay, delay.value_or(0));
    }
    return Longhands{{CssProperty::TransitionProperty, joined(properties, 0)},
                     {CssProperty::TransitionDuration, joined(durations, longestDuration)},
                     {CssProperty::TransitionTimingFunction, joined(timings, 0)},
                     {CssProperty::TransitionDelay, joined(delays, longestDelay)}};
}

std::optional<Longhands> expandAnimationShorthand(const std::vector<CssToken>& tokens)
{
    std::vector<std::string> names, durations, timings, delays, counts, directions, fills, states;
    double named = 0, longestDuration = 0, longestDelay = 0;
    for (const Item& item : itemsOf(tokens)) {
        std::optional<double> duration, delay, count;
        std::optional<TimingFunction> timing;
        std::optional<size_t> direction, fill, state;
        std::optional<std::string> name;
        if (item.empty())
            return std::nullopt;
        // Each component is what the first kind not yet found that takes it makes of it.
        for (const Component& component : item) {
            if (auto time = timeOf(component); time && (!duration || !delay)) {
                if (!duration) {
                    if (*time < 0)
                        return std::nullopt;
                    duration = time;
                } else {
                    delay = time;
                }
            } else if (auto function = !timing ? parseTimingFunction(component) : std::nullopt) {
                timing = function;
            } else if (auto iterations = !count ? iterationCountOf(component) : std::nullopt) {
                count = iterations;
            } else if (auto d = !direction ? keywordIn(component, kDirections) : std::nullopt) {
                direction = d;
            } else if (auto f = !fill ? keywordIn(component, kFillModes) : std::nullopt) {
                fill = f;
            } else if (auto s = !state ? keywordIn(component, kPlayStates) : std::nullopt) {
                state = s;
            } else if (auto n = !name ? keyframesNameOf(component) : std::nullopt) {
                name = n;
            } else {
                return std::nullopt;
            }
        }
        names.push_back(name.value_or("none"));
        named += names.back() != "none";
        durations.push_back(timeText(duration.value_or(0)));
        longestDuration = std::max(longestDuration, duration.value_or(0));
        timings.push_back(timingFunctionText(timing.value_or(TimingFunction{})));
        delays.push_back(timeText(delay.value_or(0)));
        longestDelay = delays.size() == 1 ? delay.value_or(0) : std::max(longestDelay, delay.value_or(0));
        counts.push_back(iterationCountText(count.value_or(1)));
        directions.push_back(std::string(kDirections[direction.value_or(0)]));
        fills.push_back(std::string(kFillModes[fill.value_or(0)]));
        states.push_back(std::string(kPlayStates[state.value_or(0)]));
    }
    return Longhands{{CssProperty::AnimationName, joined(names, named)},
                     {CssProperty::AnimationDuration, joined(durations, longestDuration)},
                     {CssProperty::AnimationTimingFunction, joined(timings, 0)},
                     {CssProperty::AnimationDelay, joined(delays, longestDelay)},
                     {CssProperty::AnimationIterationCount, joined(counts, 0)},
                     {CssProperty::AnimationDirection, joined(directions, 0)},
                     {CssProperty::AnimationFillMode, joined(fills, 0)},
                     {CssProperty::AnimationPlayState, joined(states, 0)}};
}

bool asksForTransitions(const std::vector<std::pair<std::string, std::string>>& declarations)
{
    for (const auto& [name, value] : declarations) {
        if (name.find("transition") == std::string::npos)
            continue;
        auto longhands = expandCssDeclaration(name, tokenizeCss(preprocessCss(value)));
        if (!longhands)
            continue;
        for (const auto& [property, longhand] : *longhands)
            if ((property == CssProperty::TransitionDuration || property == CssProperty::TransitionDelay) &&
                longhand.number > 0)
                return true;
    }
    return false;
}

std::vector<std::string_view> listItems(std::string_view text)
{
    std::vector<std::string_view> items;
    size_t depth = 0, start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        char c = i < text.size() ? text[i] : ',';
        if (c == '(')
            ++depth;
        else if (c == ')' && depth > 0)
            --depth;
        else if (c == ',' && depth == 0) {
            std::string_view item = text.substr(start, i - start);
            while (!item.empty() && item.front() == ' ')
                item.remove_prefix(1);
            while (!item.empty() && item.back() == ' ')
                item.remove_suffix(1);
            items.push_back(item);
            start = i + 1;
        }
    }
    return items;
}

namespace {

// The item `index` of a list (a shorter list repeats), as a component of its own.
Component componentOf(const std::vector<std::string_view>& items, size_t index)
{
    if (items.empty())
        return {};
    Component tokens = tokenizeCss(preprocessCss(items[index % items.size()]));
    tokens.erase(std::remove_if(tokens.begin(), tokens.end(),
                                [](const CssToken& token) { return token.is(Type::Whitespace); }),
                 tokens.end());
    return tokens;
}

double timeAt(const std::vector<std::string_view>& items, size_t index)
{
    return timeOf(componentOf(items, index)).value_or(0);
}

TimingFunction timingAt(const std::vector<std::string_view>& items, size_t index)
{
    if (items.empty())
        return {};
    auto tokens = tokenizeCss(preprocessCss(items[index % items.size()]));
    auto parsed = itemsOf(tokens);
    if (parsed.empty() || parsed[0].size() != 1)
        return {};
    return parseTimingFunction(parsed[0][0]).value_or(TimingFunction{});
}

std::string_view itemAt(const std::vector<std::string_view>& items, size_t index)
{
    return items.empty() ? std::string_view() : items[index % items.size()];
}

} // namespace

TimingFunction timingFunctionAt(const CssValue& list, size_t index)
{
    return timingAt(listItems(list.text), index);
}

double AnimationSpec::activeDuration() const
{
    if (duration <= 0 || iterations <= 0)
        return 0;
    return duration * iterations;
}

std::vector<AnimationSpec> animationsOf(const ComputedStyle& style)
{
    std::vector<AnimationSpec> specs;
    if (style.value(CssProperty::AnimationName).number <= 0)
        return specs;
    auto names = listItems(style.value(CssProperty::AnimationName).text);
    auto durations = listItems(style.value(CssProperty::AnimationDuration).text);
    auto timings = listItems(style.value(CssProperty::AnimationTimingFunction).text);
    auto delays = listItems(style.value(CssProperty::AnimationDelay).text);
    auto counts = listItems(style.value(CssProperty::AnimationIterationCount).text);
    auto directions = listItems(style.value(CssProperty::AnimationDirection).text);
    auto fills = listItems(style.value(CssProperty::AnimationFillMode).text);
    auto states = listItems(style.value(CssProperty::AnimationPlayState).text);
    for (size_t i = 0; i < names.size(); ++i) {
        AnimationSpec spec;
        spec.name = std::string(names[i]);
        spec.duration = timeAt(durations, i);
        spec.delay = timeAt(delays, i);
        spec.timing = timingAt(timings, i);
        spec.iterations = iterationCountOf(componentOf(counts, i)).value_or(1);
        std::string_view direction = itemAt(directions, i), fill = itemAt(fills, i);
        for (size_t d = 0; d < std::size(kDirections); ++d)
            if (direction == kDirections[d])
                spec.direction = AnimationSpec::Direction(d);
        for (size_t f = 0; f < std::size(kFillModes); ++f)
            if (fill == kFillModes[f])
                spec.fill = AnimationSpec::Fill(f);
        spec.paused = itemAt(states, i) == "paused";
        specs.push_back(std::move(spec));
    }
    return specs;
}

std::vector<TransitionSpec> transitionsOf(const ComputedStyle& style)
{
    std::vector<TransitionSpec> specs;
    const CssValue& durations = style.value(CssProperty::TransitionDuration);
    const CssValue& delays = style.value(CssProperty::TransitionDelay);
    if (durations.number <= 0 && delays.number <= 0)
        return specs; // nothing takes time: no transition runs
    auto properties = listItems(style.value(CssProperty::TransitionProperty).text);
    auto durationItems = listItems(durations.text);
    auto timings = listItems(style.value(CssProperty::TransitionTimingFunction).text);
    auto delayItems = listItems(delays.text);
    for (size_t i = 0; i < properties.size(); ++i) {
        TransitionSpec spec;
        std::string_view name = properties[i];
        if (name.starts_with("-webkit-"))
            name.remove_prefix(8);
        if (name != "all") {
            spec.property = cssPropertyNamed(name);
            spec.none = !spec.property;
        }
        spec.duration = timeAt(durationItems, i);
        spec.delay = timeAt(delayItems, i);
        spec.timing = timingAt(timings, i);
        specs.push_back(spec);
    }
    return specs;
}

AnimationMoment momentOf(const AnimationSpec& spec, double localTime)
{
    AnimationMoment moment;
    const double active = spec.activeDuration();
    const bool fillsBackwards =
        spec.fill == AnimationSpec::Fill::Backwards || spec.fill == AnimationSpec::Fill::Both;
    const bool fillsForwards =
        spec.fill == AnimationSpec::Fill::Forwards || spec.fill == AnimationSpec::Fill::Both;
    double activeTime;
    if (localTime < spec.delay) {
        moment.phase = AnimationMoment::Phase::Before;
        moment.applies = fillsBackwards;
        activeTime = 0;
    } else if (localTime < spec.delay + active) {
        moment.phase = AnimationMoment::Phase::Active;
        moment.applies = true;
        activeTime = localTime - spec.delay;
    } else {
        moment.phase = AnimationMoment::Phase::After;
        moment.applies = fillsForwards;
        activeTime = active;
    }
    moment.elapsed = activeTime;
    double overall = spec.duration > 0                               ? activeTime / spec.duration
                     : moment.phase == AnimationMoment::Phase::After ? spec.iterations
                                                                     : 0;
    double iterationProgress = std::isinf(overall) ? 0 : std::fmod(overall, 1.0);
    double iteration = std::floor(overall);
    // The end of an iteration is its progress 1, not the next one's 0.
    if (iterationProgress == 0 && overall != 0 && spec.iterations != 0 &&
        (moment.phase == AnimationMoment::Phase::After || (active > 0 && activeTime == active))) {
        iterationProgress = 1;
        iteration -= 1;
    }
    if (std::isinf(spec.iterations) && moment.phase == AnimationMoment::Phase::After)
        iteration = spec.iterations;
    moment.iteration = iteration;
    bool reversed = spec.direction == AnimationSpec::Direction::Reverse;
    if (spec.direction == AnimationSpec::Direction::Alternate ||
        spec.direction == AnimationSpec::Direction::AlternateReverse) {
        bool odd = std::isfinite(iteration) && std::fmod(iteration, 2.0) != 0;
        reversed = odd != (spec.direction == AnimationSpec::Direction::AlternateReverse);
    }
    moment.progress = reversed ? 1 - iterationProgress : iterationProgress;
    return moment;
}

bool isAnimatableProperty(CssProperty property)
{
    bool timing = size_t(property) >= size_t(CssProperty::TransitionProperty) &&
                  size_t(property) <= size_t(CssProperty::AnimationPlayState);
    return property != CssProperty::Display && !timing;
}

bool interpolates(CssProperty property, const CssValue& from, const CssValue& to)
{
    using Kind = CssValue::Kind;
    if (!isAnimatableProperty(property))
        return false;
    if (property == CssProperty::Visibility)
        return from.kind == Kind::Keyword && to.kind == Kind::Keyword &&
               (from.isKeyword("visible") || to.isKeyword("visible"));
    if (from.kind != to.kind)
        return false;
    return from.kind == Kind::Px || from.kind == Kind::Percent || from.kind == Kind::Number ||
           from.kind == Kind::Color || from.kind == Kind::Transform;
}

CssValue interpolateCssValue(CssProperty property, const CssValue& from, const CssValue& to, double progress)
{
    using Kind = CssValue::Kind;
    if (!interpolates(property, from, to))
        return progress < 0.5 ? from : to;
    CssValue value = from;
    auto lerp = [progress](double a, double b) { return a + (b - a) * progress; };
    switch (from.kind) {
    case Kind::Keyword: // visibility: visible between the ends
        return progress <= 0 ? from : progress >= 1 ? to : (from.isKeyword("visible") ? from : to);
    case Kind::Px:
    case Kind::Percent:
    case Kind::Number:
        value.number = lerp(from.number, to.number);
        if (property == CssProperty::ZIndex)
            value.number = std::round(value.number);
        break;
    case Kind::Color: {
        // In premultiplied components, as browsers interpolate colours.
        const auto &a = from.color, &b = to.color;
        double alpha = std::clamp(lerp(a.alpha, b.alpha), 0.0, 1.0);
        auto channel = [&](double x, double y) {
            return alpha > 0 ? std::clamp(lerp(x * a.alpha, y * b.alpha) / alpha, 0.0, 1.0) : 0.0;
        };
        value.color = {channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue), alpha};
        break;
    }
    case Kind::Transform: {
        auto a = parseTransformText(from.text), b = parseTransformText(to.text);
        if (a && b)
            value.text = transformText(interpolateTransforms(*a, *b, progress));
        break;
    }
    default:
        break;
    }
    return value;
}

} // namespace WebKit::detail
