#include "platform/webkit/detail/SvgGeometry.h"

#include "platform/webkit/Element.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace WebKit::detail::SvgGeometry {

namespace {

using CoreGraphics::AffineTransform;
using CoreGraphics::Float;
using CoreGraphics::Point;
using CoreGraphics::Rect;

// Reads the numbers, flags and names of path data and transform lists.
class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    // Past blanks and at most one comma.
    void skipSeparators()
    {
        skipBlanks();
        if (m_at < m_text.size() && m_text[m_at] == ',') {
            ++m_at;
            skipBlanks();
        }
    }
    bool atEnd() const { return m_at >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text[m_at]; }
    void skip() { ++m_at; }
    bool atNumber() const
    {
        char c = peek();
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
    }

    // A number as SVG writes one: "-1.5e3", ".5" ("1.5.5" is two numbers).
    std::optional<Float> number()
    {
        skipSeparators();
        size_t end = m_at;
        if (end < m_text.size() && (m_text[end] == '-' || m_text[end] == '+'))
            ++end;
        const size_t digitsFrom = end;
        end = digitsEnd(end);
        if (end < m_text.size() && m_text[end] == '.')
            end = digitsEnd(end + 1);
        if (end == digitsFrom || (end == digitsFrom + 1 && m_text[digitsFrom] == '.'))
            return std::nullopt;
        if (end < m_text.size() && (m_text[end] == 'e' || m_text[end] == 'E')) {
            size_t exponent = end + 1;
            if (exponent < m_text.size() && (m_text[exponent] == '-' || m_text[exponent] == '+'))
                ++exponent;
            if (digitsEnd(exponent) > exponent)
                end = digitsEnd(exponent);
        }
        const size_t from = m_text[m_at] == '+' ? m_at + 1 : m_at;
        double value = 0;
        auto [stop, error] = std::from_chars(m_text.data() + from, m_text.data() + end, value);
        if (error != std::errc() || !std::isfinite(value))
            return std::nullopt;
        m_at = end;
        return Float(value);
    }

    // An arc's flag: one digit, 0 or 1, which needs nothing after it.
    std::optional<bool> flag()
    {
        skipSeparators();
        if (peek() != '0' && peek() != '1')
            return std::nullopt;
        return m_text[m_at++] == '1';
    }

    std::optional<Point> point()
    {
        auto x = number();
        auto y = x ? number() : std::nullopt;
        return y ? std::optional(Point{*x, *y}) : std::nullopt;
    }

    // A function's name in a transform list: letters.
    std::string_view name()
    {
        skipSeparators();
        const size_t from = m_at;
        while (!atEnd() && ((peek() >= 'a' && peek() <= 'z') || (peek() >= 'A' && peek() <= 'Z')))
            ++m_at;
        return m_text.substr(from, m_at - from);
    }

private:
    void skipBlanks()
    {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n' ||
                                        m_text[m_at] == '\r' || m_text[m_at] == '\f'))
            ++m_at;
    }
    size_t digitsEnd(size_t at) const
    {
        while (at < m_text.size() && m_text[at] >= '0' && m_text[at] <= '9')
            ++at;
        return at;
    }

    std::string_view m_text;
    size_t m_at = 0;
};

Float radians(Float degrees)
{
    return degrees * std::numbers::pi / 180;
}

// One function of a transform list, from its name and arguments; none when they do not fit.
std::optional<AffineTransform> transformFunction(std::string_view name, const std::vector<Float>& a)
{
    const size_t n = a.size();
    if (name == "matrix" && n == 6)
        return AffineTransform{a[0], a[1], a[2], a[3], a[4], a[5]};
    if (name == "translate" && (n == 1 || n == 2))
        return AffineTransform::translation(a[0], n == 2 ? a[1] : 0);
    if (name == "scale" && (n == 1 || n == 2))
        return AffineTransform::scale(a[0], n == 2 ? a[1] : a[0]);
    if (name == "rotate" && (n == 1 || n == 3)) {
        const Float cx = n == 3 ? a[1] : 0, cy = n == 3 ? a[2] : 0;
        return AffineTransform::translation(-cx, -cy)
            .concat(AffineTransform::rotation(radians(a[0])))
            .concat(AffineTransform::translation(cx, cy));
    }
    if (name == "skewX" && n == 1)
        return AffineTransform{1, 0, std::tan(radians(a[0])), 1, 0, 0};
    if (name == "skewY" && n == 1)
        return AffineTransform{1, std::tan(radians(a[0])), 0, 1, 0, 0};
    return std::nullopt;
}

// An elliptical arc of path data from the current point `from` to `to`, as the centre and angles
// SVG's implementation notes derive from its endpoints, added as an arc of the unit circle through
// the ellipse's transform.
void addArc(CoreGraphics::Path& path, Point from, Float rx, Float ry, Float rotation, bool large, bool sweep,
            Point to)
{
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx == 0 || ry == 0) {
        path.addLineToPoint(to);
        return;
    }
    if (from == to)
        return;
    const Float phi = radians(rotation), cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    const Float hx = (from.x - to.x) / 2, hy = (from.y - to.y) / 2;
    const Float x1 = cosPhi * hx + sinPhi * hy, y1 = -sinPhi * hx + cosPhi * hy;
    if (Float lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry); lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const Float numerator = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const Float denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    const Float root = (large == sweep ? -1 : 1) * std::sqrt(std::max<Float>(0, numerator / denominator));
    const Float cx1 = root * rx * y1 / ry, cy1 = -root * ry * x1 / rx;
    const Point centre{cosPhi * cx1 - sinPhi * cy1 + (from.x + to.x) / 2,
                       sinPhi * cx1 + cosPhi * cy1 + (from.y + to.y) / 2};
    const Float start = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
    Float extent = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx) - start;
    if (sweep && extent < 0)
        extent += 2 * std::numbers::pi;
    else if (!sweep && extent > 0)
        extent -= 2 * std::numbers::pi;
    const AffineTransform ellipse = AffineTransform::scale(rx, ry)
                                        .concat(AffineTransform::rotation(phi))
                                        .concat(AffineTransform::translation(centre.x, centre.y));
    path.addArc({0, 0}, 1, start, start + extent, extent < 0, ellipse);
}

// Reads one segment of path data for `command` (in upper case; `relative` for its lower-case
// form) onto the path; false when its numbers do not read.
struct PathState {
    Point current;
    Point start;
    Point control; // the last curve's second control point, for S and T
    char previous = 0;
};

bool readSegment(Reader& reader, CoreGraphics::Path& path, PathState& state, char command, bool relative)
{
    const Point origin = relative ? state.current : Point{};
    auto at = [&](std::optional<Point> p) { return Point{p->x + origin.x, p->y + origin.y}; };
    auto reflected = [&](std::string_view curves) {
        return curves.find(state.previous) != std::string_view::npos
                   ? Point{2 * state.current.x - state.control.x, 2 * state.current.y - state.control.y}
                   : state.current;
    };
    Point end;
    switch (command) {
    case 'M':
    case 'L': {
        auto p = reader.point();
        if (!p)
            return false;
        end = at(p);
        if (command == 'M') {
            path.moveToPoint(end);
            state.start = end;
        } else {
            path.addLineToPoint(end);
        }
        break;
    }
    case 'H':
    case 'V': {
        auto v = reader.number();
        if (!v)
            return false;
        end = command == 'H' ? Point{*v + origin.x, state.current.y} : Point{state.current.x, *v + origin.y};
        path.addLineToPoint(end);
        break;
    }
    case 'C':
    case 'S': {
        std::optional<Point> c1 = command == 'C' ? reader.point() : std::optional(Point{});
        auto c2 = c1 ? reader.point() : std::nullopt;
        auto p = c2 ? reader.point() : std::nullopt;
        if (!p)
            return false;
        const Point first = command == 'C' ? at(c1) : reflected("CS");
        state.control = at(c2);
        end = at(p);
        path.addCurveToPoint(first, state.control, end);
        break;
    }
    case 'Q':
    case 'T': {
        std::optional<Point> c = command == 'Q' ? reader.point() : std::optional(Point{});
        auto p = c ? reader.point() : std::nullopt;
        if (!p)
            return false;
        state.control = command == 'Q' ? at(c) : reflected("QT");
        end = at(p);
        path.addQuadCurveToPoint(state.control, end);
        break;
    }
    case 'A': {
        auto rx = reader.number(), ry = rx ? reader.number() : std::nullopt;
        auto rotation = ry ? reader.number() : std::nullopt;
        auto large = rotation ? reader.flag() : std::nullopt, sweep = large ? reader.flag() : std::nullopt;
        auto p = sweep ? reader.point() : std::nullopt;
        if (!p)
            return false;
        end = at(p);
        addArc(path, state.current, *rx, *ry, *rotation, *large, *sweep, end);
        break;
    }
    default:
        return false;
    }
    state.current = end;
    state.previous = command;
    return true;
}

Float lengthOf(const Element& element, std::string_view name)
{
    const std::string* text = element.attributeValue(name);
    if (!text)
        return 0;
    Reader reader(*text);
    return reader.number().value_or(0);
}

std::vector<Point> pointsOf(const Element& element)
{
    std::vector<Point> points;
    Reader reader(element.attribute("points").value_or(""));
    while (auto p = reader.point())
        points.push_back(*p);
    return points;
}

// A shape's box, in its own user space; none for what is no shape.
std::optional<Rect> shapeBox(const Element& element)
{
    auto l = [&](std::string_view name) { return lengthOf(element, name); };
    const std::string& tag = element.tagName();
    if (tag == "rect" || tag == "image" || tag == "foreignObject" || tag == "foreignobject")
        return Rect{l("x"), l("y"), std::max<Float>(0, l("width")), std::max<Float>(0, l("height"))};
    if (tag == "circle")
        return Rect{l("cx") - l("r"), l("cy") - l("r"), 2 * l("r"), 2 * l("r")};
    if (tag == "ellipse")
        return Rect{l("cx") - l("rx"), l("cy") - l("ry"), 2 * l("rx"), 2 * l("ry")};
    if (tag == "line")
        return Rect{{l("x1"), l("y1")}, {}}.unionWith(Rect{{l("x2"), l("y2")}, {}});
    if (tag == "polyline" || tag == "polygon") {
        Rect box = Rect::null();
        for (Point p : pointsOf(element))
            box = box.unionWith(Rect{p, {}});
        return box.isNull() ? std::nullopt : std::optional(box);
    }
    if (tag == "path") {
        Rect box = pathOf(element.attribute("d").value_or("")).pathBoundingBox();
        return box.isNull() ? std::nullopt : std::optional(box);
    }
    return std::nullopt;
}

bool isContainer(const Element& element)
{
    return element.hasTag("svg") || element.hasTag("g") || element.hasTag("a") || element.hasTag("switch");
}

} // namespace

CoreGraphics::AffineTransform transformOf(std::string_view list)
{
    Reader reader(list);
    AffineTransform total;
    for (;;) {
        std::string_view name = reader.name();
        if (name.empty())
            break;
        reader.skipSeparators();
        if (reader.peek() != '(')
            return {};
        reader.skip();
        std::vector<Float> arguments;
        while (auto value = reader.number())
            arguments.push_back(*value);
        reader.skipSeparators();
        auto function = transformFunction(name, arguments);
        if (reader.peek() != ')' || !function)
            return {};
        reader.skip();
        // The list's first function is applied last.
        total = function->concat(total);
    }
    reader.skipSeparators();
    return reader.atEnd() ? total : AffineTransform{};
}

CoreGraphics::Path pathOf(std::string_view data)
{
    CoreGraphics::Path path;
    Reader reader(data);
    PathState state;
    char command = 0;
    for (reader.skipSeparators(); !reader.atEnd(); reader.skipSeparators()) {
        if (!reader.atNumber()) {
            command = reader.peek();
            reader.skip();
        } else if (!command || command == 'z' || command == 'Z') {
            break; // numbers with no command before them
        }
        const bool relative = command >= 'a' && command <= 'z';
        const char upper = char(relative ? command - ('a' - 'A') : command);
        if (upper == 'Z') {
            path.closeSubpath();
            state.current = state.start;
            state.previous = 'Z';
            continue;
        }
        if (!readSegment(reader, path, state, upper, relative))
            break;
        // More points after a move are lines.
        if (upper == 'M')
            command = relative ? 'l' : 'L';
    }
    return path;
}

std::optional<CoreGraphics::Rect> boxOf(const Element& element)
{
    if (!isContainer(element))
        return shapeBox(element);
    // The children's boxes, each through the transforms between it and the container.
    std::optional<Rect> box;
    std::vector<std::pair<const Element*, AffineTransform>> stack{{&element, AffineTransform{}}};
    while (!stack.empty()) {
        auto [container, toContainer] = stack.back();
        stack.pop_back();
        for (const auto& child : container->children()) {
            if (!child->isElement())
                continue;
            const auto& shape = static_cast<const Element&>(*child);
            const AffineTransform toBox =
                transformOf(shape.attribute("transform").value_or("")).concat(toContainer);
            if (isContainer(shape)) {
                stack.emplace_back(&shape, toBox);
            } else if (auto own = shapeBox(shape)) {
                Rect mapped = toBox.apply(*own);
                box = box ? box->unionWith(mapped) : mapped;
            }
        }
    }
    return box;
}

} // namespace WebKit::detail::SvgGeometry
