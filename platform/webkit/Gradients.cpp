#include "platform/webkit/detail/Gradients.h"

#include "platform/foundation/String.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Gradient.h"
#include "platform/webkit/detail/CssValueReading.h"

#include <algorithm>
#include <cmath>

namespace WebKit::detail {

namespace {

using Type = CssToken::Type;
using Kind = CssValue::Kind;
using CoreGraphics::Color;
using CoreGraphics::Float;
using CoreGraphics::Point;
using CoreGraphics::Rect;

std::optional<double> angleOf(const CssComponent& component)
{
    if (component.size() != 1)
        return std::nullopt;
    const CssToken& token = component[0];
    if (token.is(Type::Number) && token.number == 0)
        return 0.0;
    if (!token.is(Type::Dimension))
        return std::nullopt;
    const std::string unit = Foundation::asciiLowercase(token.unit);
    if (unit == "deg")
        return token.number;
    if (unit == "rad")
        return token.number * 180 / 3.14159265358979323846;
    if (unit == "grad")
        return token.number * 0.9;
    if (unit == "turn")
        return token.number * 360;
    return std::nullopt;
}

// A side or corner of one or two keywords, as x, y in -1, 0, 1.
std::optional<std::pair<int, int>> sideOf(const CssComponents& parts)
{
    if (parts.empty() || parts.size() > 2)
        return std::nullopt;
    int x = 0, y = 0;
    for (const auto& part : parts) {
        auto word = identOf(part);
        if (!word)
            return std::nullopt;
        if ((*word == "left" || *word == "right") && x == 0)
            x = *word == "left" ? -1 : 1;
        else if ((*word == "top" || *word == "bottom") && y == 0)
            y = *word == "top" ? -1 : 1;
        else
            return std::nullopt;
    }
    return std::pair{x, y};
}

// Colour stops: a colour and up to two places each (two make two stops of it).
bool readStops(const std::vector<CssComponents>& arguments, size_t first, CssGradient& gradient)
{
    for (size_t i = first; i < arguments.size(); ++i) {
        const CssComponents& argument = arguments[i];
        if (argument.empty() || argument.size() > 3)
            return false;
        auto color = colorPartsOf(argument[0]);
        if (!color)
            return false;
        CssGradient::Stop stop{color->color, std::nullopt, color->current};
        if (argument.size() == 1)
            gradient.stops.push_back(stop);
        for (size_t at = 1; at < argument.size(); ++at) {
            auto place = measureOf(argument[at], true, true);
            if (!place)
                return false;
            stop.at = place->length();
            gradient.stops.push_back(stop);
        }
    }
    if (gradient.stops.size() > MaximumStops)
        gradient.stops.resize(MaximumStops);
    return gradient.stops.size() >= 2;
}

// Aims a linear gradient at a side or corner (`side`: -1, 0 or 1 across and down): towards it, as
// `to …` says, or (`towards` false, the -webkit- form) from it to the opposite side or corner.
void aim(CssGradient& gradient, std::pair<int, int> side, bool towards)
{
    auto [x, y] = side;
    if (x != 0 && y != 0) {
        (towards ? gradient.toCorner : gradient.cornerToCorner) = true;
        gradient.cornerX = x;
        gradient.cornerY = y;
        return;
    }
    const double angle = x > 0 ? 90 : x < 0 ? 270 : y < 0 ? 0 : 180;
    gradient.angle = towards ? angle : std::fmod(angle + 180, 360);
}

std::optional<CssGradient> linearGradient(const std::vector<CssComponents>& arguments, bool prefixed)
{
    CssGradient gradient;
    size_t first = 0;
    const CssComponents& lead = arguments[0];
    if (auto angle = lead.size() == 1 ? angleOf(lead[0]) : std::nullopt) {
        // The old angles count anticlockwise from the right.
        gradient.angle = prefixed ? 90 - *angle : *angle;
        first = 1;
    } else if (!prefixed && !lead.empty() && isWord(lead[0], "to")) {
        auto side = sideOf(CssComponents(lead.begin() + 1, lead.end()));
        if (!side)
            return std::nullopt;
        aim(gradient, *side, true);
        first = 1;
    } else if (prefixed) {
        if (auto side = sideOf(lead)) {
            aim(gradient, *side, false);
            first = 1;
        }
    }
    if (!readStops(arguments, first, gradient))
        return std::nullopt;
    return gradient;
}

// The shape and size of a radial gradient: [circle | ellipse] [keyword | radii]; false when the
// components are not one.
bool radialShapeOf(const CssComponents& parts, bool prefixed, CssGradient& gradient)
{
    std::optional<bool> circle;
    std::optional<CssGradient::Extent> extent;
    std::vector<CssMeasure> radii;
    for (const auto& part : parts) {
        auto word = identOf(part);
        if (word && (*word == "circle" || *word == "ellipse") && !circle) {
            circle = *word == "circle";
            continue;
        }
        if (word && !extent && radii.empty()) {
            using E = CssGradient::Extent;
            if (*word == "closest-side" || (prefixed && *word == "contain"))
                extent = E::ClosestSide;
            else if (*word == "farthest-side")
                extent = E::FarthestSide;
            else if (*word == "closest-corner")
                extent = E::ClosestCorner;
            else if (*word == "farthest-corner" || (prefixed && *word == "cover"))
                extent = E::FarthestCorner;
            if (extent)
                continue;
        }
        auto radius = measureOf(part, true, false);
        if (!radius || extent || radii.size() == 2)
            return false;
        radii.push_back(*radius);
    }
    if (!circle && !extent && radii.empty())
        return false;
    if (!radii.empty()) {
        const bool round = circle.value_or(radii.size() == 1);
        if ((round && (radii.size() != 1 || radii[0].unit == Kind::Percent)) || (!round && radii.size() != 2))
            return false;
        gradient.circle = round;
        gradient.extent = CssGradient::Extent::Radii;
        gradient.radiusX = radii[0].length();
        gradient.radiusY = radii.back().length();
        return true;
    }
    gradient.circle = circle.value_or(false);
    gradient.extent = extent.value_or(CssGradient::Extent::FarthestCorner);
    return true;
}

std::optional<CssGradient> radialGradient(const std::vector<CssComponents>& arguments, bool prefixed)
{
    CssGradient gradient;
    gradient.form = CssGradient::Form::Radial;
    size_t first = 0;
    if (!prefixed) {
        // A shape and size, then "at" and a centre, each left out at will; else the first argument
        // is a colour stop.
        const CssComponents& lead = arguments[0];
        auto at =
            std::find_if(lead.begin(), lead.end(), [](const CssComponent& c) { return isWord(c, "at"); });
        const CssComponents shape(lead.begin(), at);
        if (at != lead.end()) {
            auto center = positionOf(CssComponents(at + 1, lead.end()));
            if (!center || (!shape.empty() && !radialShapeOf(shape, false, gradient)))
                return std::nullopt;
            gradient.center = center->position();
            first = 1;
        } else if (radialShapeOf(shape, false, gradient)) {
            first = 1;
        }
    } else {
        // The old form: a centre, then a shape and size, each an argument of its own.
        if (auto center = positionOf(arguments[0])) {
            gradient.center = center->position();
            first = 1;
        }
        if (first < arguments.size() && radialShapeOf(arguments[first], true, gradient))
            ++first;
    }
    if (!readStops(arguments, first, gradient))
        return std::nullopt;
    return gradient;
}

// -webkit-gradient's points: "left top", "0 0", "50% 100%" (numbers are pixels).
std::optional<CssPosition> oldPointOf(const CssComponents& parts)
{
    if (parts.size() != 2)
        return std::nullopt;
    CssLength sides[2];
    for (size_t i = 0; i < 2; ++i) {
        const CssComponent& part = parts[i];
        auto word = identOf(part);
        if (word) {
            const bool x = i == 0;
            if (*word == "center")
                sides[i] = {50, true};
            else if (*word == (x ? "left" : "top"))
                sides[i] = {0, true};
            else if (*word == (x ? "right" : "bottom"))
                sides[i] = {100, true};
            else
                return std::nullopt;
        } else if (part.size() == 1 && part[0].is(Type::Number)) {
            sides[i] = {part[0].number, false};
        } else if (part.size() == 1 && part[0].is(Type::Percentage)) {
            sides[i] = {part[0].number, true};
        } else {
            return std::nullopt;
        }
    }
    return CssPosition{sides[0], sides[1]};
}

std::optional<CssGradient> oldGradient(const std::vector<CssComponents>& arguments)
{
    CssGradient gradient;
    auto type = arguments[0].size() == 1 ? identOf(arguments[0][0]) : std::nullopt;
    if (!type || (*type != "linear" && *type != "radial"))
        return std::nullopt;
    const bool radial = *type == "radial";
    gradient.form = radial ? CssGradient::Form::OldRadial : CssGradient::Form::OldLinear;
    const size_t stopsFrom = radial ? 5 : 3;
    if (arguments.size() < stopsFrom)
        return std::nullopt;
    auto radius = [](const CssComponents& parts) -> std::optional<double> {
        if (parts.size() != 1 || parts[0].size() != 1 || !parts[0][0].is(Type::Number) ||
            parts[0][0].number < 0)
            return std::nullopt;
        return parts[0][0].number;
    };
    auto from = oldPointOf(arguments[1]);
    auto to = oldPointOf(arguments[radial ? 3 : 2]);
    if (!from || !to)
        return std::nullopt;
    gradient.from = *from;
    gradient.to = *to;
    if (radial) {
        auto r0 = radius(arguments[2]), r1 = radius(arguments[4]);
        if (!r0 || !r1)
            return std::nullopt;
        gradient.fromRadius = *r0;
        gradient.toRadius = *r1;
    }
    for (size_t i = stopsFrom; i < arguments.size(); ++i) {
        if (arguments[i].size() != 1)
            return std::nullopt;
        const CssComponent& stop = arguments[i][0];
        auto name = functionName(stop);
        if (!name || (*name != "from" && *name != "to" && *name != "color-stop"))
            return std::nullopt;
        auto inside = argumentsOf(stop);
        const bool placed = *name == "color-stop";
        if (inside.size() != (placed ? 2u : 1u) || inside.back().size() != 1)
            return std::nullopt;
        double at = *name == "from" ? 0 : 1;
        if (placed) {
            if (inside[0].size() != 1 ||
                !(inside[0][0][0].is(Type::Number) || inside[0][0][0].is(Type::Percentage)))
                return std::nullopt;
            at = inside[0][0][0].number / (inside[0][0][0].is(Type::Percentage) ? 100 : 1);
        }
        auto color = colorPartsOf(inside.back()[0]);
        if (!color)
            return std::nullopt;
        gradient.stops.push_back({color->color, CssLength{at * 100, true}, color->current});
    }
    if (gradient.stops.size() > MaximumStops)
        gradient.stops.resize(MaximumStops);
    // Stops in the order of their places, those at one place in the order written.
    std::stable_sort(gradient.stops.begin(), gradient.stops.end(),
                     [](const auto& a, const auto& b) { return a.at->number < b.at->number; });
    return gradient;
}

// A stop placed on the gradient line: 0 at its start, 1 at its end.
struct Placed {
    double at;
    Color color;
};

// The stops' places along a line of `length` pixels (1 for the old gradients' fractions).
std::vector<Placed> placeStops(const CssGradient& gradient, double length)
{
    const auto& stops = gradient.stops;
    std::vector<Placed> placed(stops.size());
    std::vector<bool> given(stops.size());
    for (size_t i = 0; i < stops.size(); ++i) {
        placed[i].color = stops[i].color;
        if (stops[i].at) {
            placed[i].at = length > 0 ? stops[i].at->of(length) / length : 0;
            given[i] = true;
        }
    }
    if (!given.front())
        placed.front().at = 0, given.front() = true;
    if (!given.back())
        placed.back().at = std::max(1.0, placed.front().at), given.back() = true;
    // A place before an earlier one is moved up to it; stops without one share the room between
    // the placed stops around them.
    double highest = placed.front().at;
    for (size_t i = 0; i < placed.size(); ++i) {
        if (!given[i]) {
            size_t next = i;
            while (!given[next])
                ++next;
            const double until = std::max(highest, placed[next].at);
            for (size_t k = i; k < next; ++k)
                placed[k].at = highest + (until - highest) * double(k - i + 1) / double(next - i + 1);
            i = next - 1;
            continue;
        }
        placed[i].at = highest = std::max(highest, placed[i].at);
    }
    return placed;
}

Color premultipliedMix(const Color& a, const Color& b, double t)
{
    const double alpha = a.alpha + (b.alpha - a.alpha) * t;
    if (alpha <= 0)
        return {0, 0, 0, 0};
    auto mix = [&](double x, double y) { return (x * a.alpha + (y * b.alpha - x * a.alpha) * t) / alpha; };
    return {mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue), alpha};
}

// The context's gradient of the stops from `from` to `to` along the line (both within the stops'
// span): stops between which the alpha changes get steps in between, blended premultiplied (the
// context blends straight colours).
CoreGraphics::Gradient gradientBetween(const std::vector<Placed>& stops, double from, double to)
{
    constexpr int Steps = 8;
    std::vector<Color> colors;
    std::vector<Float> locations;
    auto add = [&](double at, const Color& color) {
        colors.push_back(color);
        locations.push_back(Float(to > from ? (at - from) / (to - from) : 0));
    };
    // A transparent end of a segment has the colour of its other end, as blending premultiplied
    // gives it (a stop between two segments is given twice, once for each).
    auto toward = [](const Color& color, const Color& other) {
        return color.alpha > 0 ? color : Color{other.red, other.green, other.blue, 0};
    };
    if (stops.size() == 1)
        add(stops[0].at, stops[0].color);
    for (size_t i = 0; i + 1 < stops.size(); ++i) {
        const Placed& a = stops[i];
        const Placed& b = stops[i + 1];
        add(a.at, toward(a.color, b.color));
        if (a.color.alpha != b.color.alpha && b.at > a.at)
            for (int step = 1; step < Steps; ++step) {
                const double t = double(step) / Steps;
                add(a.at + (b.at - a.at) * t, premultipliedMix(a.color, b.color, t));
            }
        add(b.at, toward(b.color, a.color));
    }
    return CoreGraphics::Gradient(colors, locations);
}

// A place in the box: a length from its left (or right) and top (or bottom) edge.
Point pointIn(const CssPosition& position, const Rect& box)
{
    const double x = position.x.of(box.width()), y = position.y.of(box.height());
    return {box.minX() + Float(position.fromRight ? box.width() - x : x),
            box.minY() + Float(position.fromBottom ? box.height() - y : y)};
}

void paintLinear(CoreGraphics::Context& context, const CssGradient& gradient, const Rect& box)
{
    const double w = box.width(), h = box.height();
    Point start, end;
    if (gradient.form == CssGradient::Form::OldLinear) {
        start = pointIn(gradient.from, box);
        end = pointIn(gradient.to, box);
    } else if (gradient.cornerToCorner) {
        start = {box.minX() + Float((gradient.cornerX + 1) * w / 2),
                 box.minY() + Float((gradient.cornerY + 1) * h / 2)};
        end = {box.minX() + box.maxX() - start.x, box.minY() + box.maxY() - start.y};
    } else {
        // Towards a corner, square to the diagonal between the two corners beside it.
        double dx = gradient.cornerX * h, dy = gradient.cornerY * w;
        if (!gradient.toCorner) {
            const double radians = gradient.angle * 3.14159265358979323846 / 180;
            dx = std::sin(radians);
            dy = -std::cos(radians);
        }
        const double norm = std::hypot(dx, dy);
        if (norm > 0)
            dx /= norm, dy /= norm;
        const double half = (std::fabs(w * dx) + std::fabs(h * dy)) / 2;
        start = {box.midX() - Float(dx * half), box.midY() - Float(dy * half)};
        end = {box.midX() + Float(dx * half), box.midY() + Float(dy * half)};
    }
    const double length = std::hypot(end.x - start.x, end.y - start.y);
    const auto stops = placeStops(gradient, gradient.form == CssGradient::Form::OldLinear ? 1 : length);
    if (!(length > 0)) {
        context.setFillColor(stops.back().color); // a line of no length shows its last colour
        context.fillRect(context.clipBoundingBox());
        return;
    }
    // Stops before the start or past the end lengthen the line the context draws.
    const double from = std::min(0.0, stops.front().at), to = std::max(1.0, stops.back().at);
    const Point along{end.x - start.x, end.y - start.y};
    context.drawLinearGradient(
        gradientBetween(stops, from, to), {start.x + Float(along.x * from), start.y + Float(along.y * from)},
        {start.x + Float(along.x * to), start.y + Float(along.y * to)},
        CoreGraphics::GradientDrawsBeforeStartLocation | CoreGraphics::GradientDrawsAfterEndLocation);
}

// The radii of a radial gradient's ending shape about `center` in `box`.
std::pair<double, double> radiiOf(const CssGradient& gradient, Point center, const Rect& box)
{
    using E = CssGradient::Extent;
    if (gradient.extent == E::Radii)
        return {gradient.radiusX.of(box.width()),
                gradient.circle ? gradient.radiusX.of(box.width()) : gradient.radiusY.of(box.height())};
    const double left = std::fabs(center.x - box.minX()), right = std::fabs(box.maxX() - center.x);
    const double top = std::fabs(center.y - box.minY()), bottom = std::fabs(box.maxY() - center.y);
    const bool closest = gradient.extent == E::ClosestSide || gradient.extent == E::ClosestCorner;
    const double sideX = closest ? std::min(left, right) : std::max(left, right);
    const double sideY = closest ? std::min(top, bottom) : std::max(top, bottom);
    if (gradient.extent == E::ClosestSide || gradient.extent == E::FarthestSide) {
        if (gradient.circle) {
            const double side = closest ? std::min(sideX, sideY) : std::max(sideX, sideY);
            return {side, side};
        }
        return {sideX, sideY};
    }
    // Through the closest or farthest corner; an ellipse keeps the sides' ratio.
    double cornerX = 0, cornerY = 0, best = closest ? INFINITY : -1;
    for (double x : {left, right})
        for (double y : {top, bottom})
            if (double d = std::hypot(x, y); closest ? d < best : d > best)
                best = d, cornerX = x, cornerY = y;
    if (gradient.circle || sideY <= 0)
        return {best, best};
    const double ratio = sideX / sideY;
    const double radiusY = std::sqrt(cornerX * cornerX / (ratio * ratio) + cornerY * cornerY);
    return {ratio * radiusY, radiusY};
}

void paintRadial(CoreGraphics::Context& context, const CssGradient& gradient, const Rect& box)
{
    constexpr unsigned Both =
        CoreGraphics::GradientDrawsBeforeStartLocation | CoreGraphics::GradientDrawsAfterEndLocation;
    if (gradient.form == CssGradient::Form::OldRadial) {
        const auto stops = placeStops(gradient, 1);
        context.drawRadialGradient(gradientBetween(stops, stops.front().at, std::max(stops.back().at, 1e-9)),
                                   pointIn(gradient.from, box), Float(gradient.fromRadius),
                                   pointIn(gradient.to, box), Float(gradient.toRadius), Both);
        return;
    }
    const Point center = pointIn(gradient.center, box);
    const auto [radiusX, radiusY] = radiiOf(gradient, center, box);
    auto stops = placeStops(gradient, radiusX);
    if (!(radiusX > 0) || !(radiusY > 0)) {
        context.setFillColor(stops.back().color); // an ending shape of no size shows the last colour
        context.fillRect(context.clipBoundingBox());
        return;
    }
    // The ray starts at the centre: what lies before it is the colour there.
    if (stops.front().at < 0) {
        size_t after = 0;
        while (after < stops.size() && stops[after].at < 0)
            ++after;
        Color at0 = stops[after - 1].color;
        if (after < stops.size()) {
            const Placed& a = stops[after - 1];
            const Placed& b = stops[after];
            at0 = premultipliedMix(a.color, b.color, b.at > a.at ? -a.at / (b.at - a.at) : 1);
        }
        stops.erase(stops.begin(), stops.begin() + ptrdiff_t(after));
        stops.insert(stops.begin(), Placed{0, at0});
    }
    const double to = std::max(1.0, stops.back().at);
    context.saveGState();
    context.translateCTM(center.x, center.y);
    context.scaleCTM(1, Float(radiusY / radiusX));
    context.drawRadialGradient(gradientBetween(stops, 0, to), {0, 0}, 0, {0, 0}, Float(radiusX * to), Both);
    context.restoreGState();
}

} // namespace

std::optional<CssGradient> gradientOf(const std::vector<CssToken>& function)
{
    auto name = functionName(function);
    if (!name)
        return std::nullopt;
    auto arguments = argumentsOf(function);
    if (*name == "linear-gradient" || *name == "-webkit-linear-gradient")
        return linearGradient(arguments, name->front() == '-');
    if (*name == "radial-gradient" || *name == "-webkit-radial-gradient")
        return radialGradient(arguments, name->front() == '-');
    if (*name == "-webkit-gradient")
        return oldGradient(arguments);
    return std::nullopt;
}

void paintGradient(CoreGraphics::Context& context, const CssGradient& gradient, const Rect& box)
{
    if (gradient.stops.empty() || !(box.width() > 0) || !(box.height() > 0))
        return;
    if (gradient.form == CssGradient::Form::Linear || gradient.form == CssGradient::Form::OldLinear)
        paintLinear(context, gradient, box);
    else
        paintRadial(context, gradient, box);
}

} // namespace WebKit::detail
