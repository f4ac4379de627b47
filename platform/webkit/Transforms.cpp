#include "platform/webkit/detail/Transforms.h"

#include "platform/foundation/String.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace WebKit::detail {

using CoreGraphics::AffineTransform;
using CoreGraphics::Point;
using CoreGraphics::Size;
using Type = CssToken::Type;
using Kind = TransformFunction::Kind;

namespace {

constexpr double kDegrees = 180 / std::numbers::pi;

// A 4 x 4 matrix acting on column vectors, m[row][column].
struct Matrix4 {
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    Matrix4 operator*(const Matrix4& other) const
    {
        Matrix4 product;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += m[r][k] * other.m[k][c];
                product.m[r][c] = sum;
            }
        return product;
    }
    bool isFlat() const
    {
        return m[0][2] == 0 && m[1][2] == 0 && m[2][0] == 0 && m[2][1] == 0 && m[2][3] == 0 && m[3][0] == 0 &&
               m[3][1] == 0 && m[3][2] == 0 && m[2][2] == 1 && m[3][3] == 1;
    }
    AffineTransform flat() const { return {m[0][0], m[1][0], m[0][1], m[1][1], m[0][3], m[1][3]}; }
};

Matrix4 matrixOf(const TransformFunction& f, Size size)
{
    Matrix4 t;
    const auto& n = f.n;
    switch (f.kind) {
    case Kind::Translate:
        t.m[0][3] = f.x.pixels(size.width);
        t.m[1][3] = f.y.pixels(size.height);
        t.m[2][3] = f.z.pixels(0);
        break;
    case Kind::Scale:
        t.m[0][0] = n[0];
        t.m[1][1] = n[1];
        t.m[2][2] = n[2];
        break;
    case Kind::Rotate: {
        double a = n[0] / kDegrees;
        t.m[0][0] = t.m[1][1] = std::cos(a);
        t.m[0][1] = -std::sin(a);
        t.m[1][0] = std::sin(a);
        break;
    }
    case Kind::RotateAxis: {
        double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (!(length > 0))
            break;
        double x = n[0] / length, y = n[1] / length, z = n[2] / length, half = n[3] / kDegrees / 2;
        double sc = std::sin(half) * std::cos(half), sq = std::sin(half) * std::sin(half);
        t.m[0][0] = 1 - 2 * (y * y + z * z) * sq;
        t.m[0][1] = 2 * (x * y * sq - z * sc);
        t.m[0][2] = 2 * (x * z * sq + y * sc);
        t.m[1][0] = 2 * (x * y * sq + z * sc);
        t.m[1][1] = 1 - 2 * (x * x + z * z) * sq;
        t.m[1][2] = 2 * (y * z * sq - x * sc);
        t.m[2][0] = 2 * (x * z * sq - y * sc);
        t.m[2][1] = 2 * (y * z * sq + x * sc);
        t.m[2][2] = 1 - 2 * (x * x + y * y) * sq;
        break;
    }
    case Kind::Skew:
        t.m[0][1] = std::tan(n[0] / kDegrees);
        t.m[1][0] = std::tan(n[1] / kDegrees);
        break;
    case Kind::Matrix:
        t.m[0][0] = n[0];
        t.m[1][0] = n[1];
        t.m[0][1] = n[2];
        t.m[1][1] = n[3];
        t.m[0][3] = n[4];
        t.m[1][3] = n[5];
        break;
    case Kind::Matrix3d:
        for (int k = 0; k < 16; ++k)
            t.m[k % 4][k / 4] = n[size_t(k)];
        break;
    case Kind::Perspective:
        if (double d = f.x.pixels(0); d > 0)
            t.m[3][2] = -1 / d;
        break;
    }
    return t;
}

Matrix4 matrixOf(const TransformList& list, Size size)
{
    Matrix4 m;
    for (const auto& f : list)
        m = m * matrixOf(f, size);
    return m;
}

// Reading a value's tokens: the functions, each with its arguments between commas.
class Reader {
public:
    Reader(const std::vector<CssToken>& tokens, double em, double rootEm)
        : m_tokens(tokens), m_em(em), m_rootEm(rootEm)
    {
    }

    std::optional<TransformList> list()
    {
        skipSpace();
        if (m_at < m_tokens.size() && m_tokens[m_at].is(Type::Ident) &&
            Foundation::asciiLowercase(m_tokens[m_at].value) == "none") {
            ++m_at;
            skipSpace();
            return m_at == m_tokens.size() ? std::optional<TransformList>(TransformList{}) : std::nullopt;
        }
        TransformList list;
        while (m_at < m_tokens.size()) {
            auto f = function();
            if (!f)
                return std::nullopt;
            list.push_back(*f);
            skipSpace();
        }
        if (list.empty())
            return std::nullopt;
        return list;
    }

    // A length: px (and the absolute units), em, rem, or a percentage where allowed; 0 alone.
    std::optional<TransformLength> length(const CssToken& token, bool percent) const
    {
        if (token.is(Type::Number) && token.number == 0)
            return TransformLength{};
        if (token.is(Type::Percentage) && percent)
            return TransformLength{token.number, true};
        if (!token.is(Type::Dimension))
            return std::nullopt;
        static const std::pair<std::string_view, double> units[] = {
            {"px", 1},         {"pt", 4.0 / 3},   {"pc", 16},       {"in", 96},
            {"cm", 96 / 2.54}, {"mm", 96 / 25.4}, {"q", 96 / 101.6}};
        std::string unit = Foundation::asciiLowercase(token.unit);
        if (unit == "em" || unit == "rem")
            return TransformLength{token.number * (unit == "em" ? m_em : m_rootEm), false};
        for (auto [name, factor] : units)
            if (unit == name)
                return TransformLength{token.number * factor, false};
        return std::nullopt;
    }

private:
    void skipSpace()
    {
        while (m_at < m_tokens.size() && m_tokens[m_at].is(Type::Whitespace))
            ++m_at;
    }

    static std::optional<double> angle(const CssToken& token)
    {
        if (token.is(Type::Number) && token.number == 0)
            return 0.0;
        if (!token.is(Type::Dimension))
            return std::nullopt;
        std::string unit = Foundation::asciiLowercase(token.unit);
        double factor = unit == "deg"    ? 1
                        : unit == "rad"  ? kDegrees
                        : unit == "grad" ? 0.9
                        : unit == "turn" ? 360
                                         : 0;
        if (factor == 0)
            return std::nullopt;
        return token.number * factor;
    }
    static std::optional<double> number(const CssToken& token, bool percent = false)
    {
        if (token.is(Type::Number))
            return token.number;
        if (percent && token.is(Type::Percentage))
            return token.number / 100;
        return std::nullopt;
    }

    // One function and its arguments (each a single token, between commas).
    std::optional<TransformFunction> function()
    {
        if (m_at >= m_tokens.size() || !m_tokens[m_at].is(Type::Function))
            return std::nullopt;
        std::string name = Foundation::asciiLowercase(m_tokens[m_at++].value);
        std::vector<CssToken> arguments;
        bool wantArgument = true, closed = false;
        for (; m_at < m_tokens.size(); ++m_at) {
            const CssToken& token = m_tokens[m_at];
            if (token.is(Type::Whitespace))
                continue;
            if (token.is(Type::RightParen)) {
                closed = true;
                ++m_at;
                break;
            }
            if (token.is(Type::Comma)) {
                if (wantArgument)
                    return std::nullopt;
                wantArgument = true;
                continue;
            }
            if (!wantArgument)
                return std::nullopt; // two arguments without a comma between them
            arguments.push_back(token);
            wantArgument = false;
        }
        // The end of the value closes the last function, as the end of a sheet does.
        if ((!closed && m_at < m_tokens.size()) || (wantArgument && !arguments.empty()))
            return std::nullopt;
        return functionNamed(name, arguments);
    }

    std::optional<TransformFunction> functionNamed(std::string_view name,
                                                   const std::vector<CssToken>& a) const
    {
        if (name == "translate" || name == "translatex" || name == "translatey" || name == "translatez" ||
            name == "translate3d")
            return translation(name, a);
        if (name == "scale" || name == "scalex" || name == "scaley" || name == "scalez" || name == "scale3d")
            return scaling(name, a);
        TransformFunction f;
        const size_t count = a.size();
        if (name == "rotate" || name == "rotatez") {
            f.kind = Kind::Rotate;
            auto value = count == 1 ? angle(a[0]) : std::nullopt;
            if (!value)
                return std::nullopt;
            f.n[0] = *value;
            return f;
        }
        if (name == "rotatex" || name == "rotatey" || name == "rotate3d") {
            f.kind = Kind::RotateAxis;
            if (name == "rotate3d") {
                if (count != 4 || !numbers(a, 3, false, f))
                    return std::nullopt;
            } else {
                if (count != 1)
                    return std::nullopt;
                f.n[name == "rotatex" ? 0 : 1] = 1;
            }
            auto value = angle(a[count - 1]);
            if (!value)
                return std::nullopt;
            f.n[3] = *value;
            return f;
        }
        if (name == "skew" || name == "skewx" || name == "skewy") {
            f.kind = Kind::Skew;
            if (count < 1 || count > (name == "skew" ? 2u : 1u))
                return std::nullopt;
            for (size_t i = 0; i < count; ++i) {
                auto value = angle(a[i]);
                if (!value)
                    return std::nullopt;
                f.n[name == "skewy" ? 1 : i] = *value;
            }
            return f;
        }
        if (name == "matrix") {
            f.kind = Kind::Matrix;
            return count == 6 && numbers(a, 6, false, f) ? std::optional(f) : std::nullopt;
        }
        if (name == "matrix3d") {
            f.kind = Kind::Matrix3d;
            return count == 16 && numbers(a, 16, false, f) ? std::optional(f) : std::nullopt;
        }
        if (name == "perspective")
            return perspective(a);
        return std::nullopt;
    }
    // translate(), translateX/Y/Z() and translate3d(): percentages only where a box side gives them.
    std::optional<TransformFunction> translation(std::string_view name, const std::vector<CssToken>& a) const
    {
        TransformFunction f;
        f.kind = Kind::Translate;
        const size_t count = a.size();
        auto lengths = [&](std::initializer_list<TransformLength*> into, size_t percentFor) {
            size_t i = 0;
            for (TransformLength* length : into) {
                auto value = length_(a[i], i < percentFor);
                if (!value)
                    return false;
                *length = *value;
                ++i;
            }
            return true;
        };
        if (name == "translate" && (count == 1 || count == 2))
            return (count == 1 ? lengths({&f.x}, 2) : lengths({&f.x, &f.y}, 2)) ? std::optional(f)
                                                                                : std::nullopt;
        if (name == "translate3d" && count == 3)
            return lengths({&f.x, &f.y, &f.z}, 2) ? std::optional(f) : std::nullopt;
        if (count != 1)
            return std::nullopt;
        TransformLength* axis = name == "translatex" ? &f.x : name == "translatey" ? &f.y : &f.z;
        return lengths({axis}, name == "translatez" ? 0 : 1) ? std::optional(f) : std::nullopt;
    }
    // scale(), scaleX/Y/Z() and scale3d(): the axes not named keep a scale of 1.
    std::optional<TransformFunction> scaling(std::string_view name, const std::vector<CssToken>& a) const
    {
        TransformFunction f;
        f.kind = Kind::Scale;
        f.n[0] = f.n[1] = f.n[2] = 1;
        const size_t count = a.size();
        if (name == "scale" && (count == 1 || count == 2)) {
            if (!numbers(a, count, true, f))
                return std::nullopt;
            if (count == 1)
                f.n[1] = f.n[0];
            return f;
        }
        if (name == "scale3d")
            return count == 3 && numbers(a, 3, true, f) ? std::optional(f) : std::nullopt;
        size_t axis = name == "scalex" ? 0 : name == "scaley" ? 1 : 2;
        auto value = count == 1 ? number(a[0], true) : std::nullopt;
        if (!value)
            return std::nullopt;
        f.n[axis] = *value;
        return f;
    }
    // perspective(none) or of a length that is not negative.
    std::optional<TransformFunction> perspective(const std::vector<CssToken>& a) const
    {
        TransformFunction f;
        f.kind = Kind::Perspective;
        if (a.size() != 1)
            return std::nullopt;
        if (a[0].is(Type::Ident) && Foundation::asciiLowercase(a[0].value) == "none")
            return f;
        auto value = length_(a[0], false);
        if (!value || value->value < 0)
            return std::nullopt;
        f.x = *value;
        return f;
    }
    // The first `howMany` arguments as numbers into f.n.
    bool numbers(const std::vector<CssToken>& a, size_t howMany, bool percent, TransformFunction& f) const
    {
        for (size_t i = 0; i < howMany; ++i) {
            auto value = number(a[i], percent);
            if (!value)
                return false;
            f.n[i] = *value;
        }
        return true;
    }
    std::optional<TransformLength> length_(const CssToken& token, bool percent) const
    {
        return length(token, percent);
    }

    const std::vector<CssToken>& m_tokens;
    size_t m_at = 0;
    double m_em, m_rootEm;
};

// Numbers of the text the page host keeps: as many digits as make the same number again.
std::string keptNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value == 0 ? 0.0 : value);
    return text;
}

std::string lengthText(const TransformLength& length)
{
    return keptNumber(length.value) + (length.percent ? "%" : "px");
}

std::vector<CssToken> transformTokens(std::string_view text)
{
    return tokenizeCss(preprocessCss(text));
}

// One to three positions of an origin: keywords (left, center, right, top, bottom; two of them in
// either order), lengths and percentages, then a depth; nothing when they are not an origin.
std::optional<TransformOrigin> readOrigin(const std::vector<CssToken>& tokens, double em, double rootEm)
{
    Reader reader(tokens, em, rootEm);
    std::vector<const CssToken*> parts;
    for (const auto& token : tokens)
        if (!token.is(Type::Whitespace))
            parts.push_back(&token);
    if (parts.empty() || parts.size() > 3)
        return std::nullopt;
    // Each of the first two: a keyword naming its axis (0 x, 1 y, 2 either) and place, or a length.
    struct Part {
        int axis;
        TransformLength length;
    };
    std::vector<Part> read;
    for (size_t i = 0; i < parts.size() && i < 2; ++i) {
        const CssToken& token = *parts[i];
        if (token.is(Type::Ident)) {
            std::string word = Foundation::asciiLowercase(token.value);
            int axis = word == "left" || word == "right" ? 0 : word == "top" || word == "bottom" ? 1 : 2;
            if (axis == 2 && word != "center")
                return std::nullopt;
            double place = word == "right" || word == "bottom" ? 100 : word == "center" ? 50 : 0;
            read.push_back({axis, {place, true}});
        } else if (auto length = reader.length(token, true)) {
            read.push_back({-1, *length});
        } else {
            return std::nullopt;
        }
    }
    TransformOrigin origin;
    if (read.size() == 1) {
        (read[0].axis == 1 ? origin.y : origin.x) = read[0].length;
    } else {
        // Two keywords may come in either order; a length keeps its place.
        bool swap = read[0].axis == 1 || read[1].axis == 0;
        if (swap && (read[0].axis == -1 || read[1].axis == -1 || read[0].axis == 0 || read[1].axis == 1))
            return std::nullopt;
        origin.x = read[swap ? 1 : 0].length;
        origin.y = read[swap ? 0 : 1].length;
    }
    if (parts.size() == 3) {
        auto depth = reader.length(*parts[2], false);
        if (!depth)
            return std::nullopt;
        origin.z = depth->value;
    }
    return origin;
}

} // namespace

std::optional<CssValue> parseTransformValue(const std::vector<CssToken>& tokens)
{
    // Read once to know it is a transform; the text keeps em and rem for computing.
    if (!Reader(tokens, 16, 16).list())
        return std::nullopt;
    CssValue value;
    value.kind = CssValue::Kind::Transform;
    for (const auto& token : tokens) {
        switch (token.type) {
        case Type::Function:
            value.text += token.value + "(";
            break;
        case Type::Ident:
            value.text += token.value;
            break;
        case Type::Number:
            value.text += keptNumber(token.number);
            break;
        case Type::Percentage:
            value.text += keptNumber(token.number) + "%";
            break;
        case Type::Dimension:
            value.text += keptNumber(token.number) + token.unit;
            break;
        case Type::Comma:
            value.text += ", ";
            break;
        case Type::RightParen:
            value.text += ") ";
            break;
        default:
            break;
        }
    }
    while (!value.text.empty() && value.text.back() == ' ')
        value.text.pop_back();
    if (std::count(value.text.begin(), value.text.end(), '(') >
        std::count(value.text.begin(), value.text.end(), ')'))
        value.text += ")";
    return value;
}

std::optional<CssValue> parseTransformOriginValue(const std::vector<CssToken>& tokens)
{
    if (!readOrigin(tokens, 16, 16))
        return std::nullopt;
    // The parts as written: computing reads them again, em and rem of the element's font.
    CssValue value;
    value.kind = CssValue::Kind::List;
    for (const CssToken& part : tokens) {
        if (part.is(Type::Whitespace))
            continue;
        if (!value.text.empty())
            value.text += ' ';
        value.text += part.is(Type::Ident)        ? Foundation::asciiLowercase(part.value)
                      : part.is(Type::Number)     ? keptNumber(part.number)
                      : part.is(Type::Percentage) ? keptNumber(part.number) + "%"
                                                  : keptNumber(part.number) + part.unit;
    }
    return value;
}

std::string computeTransformText(std::string_view text, double em, double rootEm)
{
    auto tokens = transformTokens(text);
    auto list = Reader(tokens, em, rootEm).list();
    return list ? transformText(*list) : std::string("none");
}

std::string computeOriginText(std::string_view text, double em, double rootEm)
{
    auto origin = readOrigin(transformTokens(text), em, rootEm).value_or(TransformOrigin{});
    return lengthText(origin.x) + " " + lengthText(origin.y) + " " + keptNumber(origin.z) + "px";
}

std::optional<TransformList> parseTransformText(std::string_view text)
{
    auto tokens = transformTokens(text);
    return Reader(tokens, 16, 16).list();
}

std::string transformText(const TransformList& list)
{
    if (list.empty())
        return "none";
    std::string text;
    auto numbers = [](const TransformFunction& f, size_t count) {
        std::string joined;
        for (size_t i = 0; i < count; ++i)
            joined += (i ? ", " : "") + keptNumber(f.n[i]);
        return joined;
    };
    for (const auto& f : list) {
        if (!text.empty())
            text += ' ';
        switch (f.kind) {
        case Kind::Translate:
            text += "translate3d(" + lengthText(f.x) + ", " + lengthText(f.y) + ", " + lengthText(f.z) + ")";
            break;
        case Kind::Scale:
            text += "scale3d(" + numbers(f, 3) + ")";
            break;
        case Kind::Rotate:
            text += "rotate(" + keptNumber(f.n[0]) + "deg)";
            break;
        case Kind::RotateAxis:
            text += "rotate3d(" + numbers(f, 3) + ", " + keptNumber(f.n[3]) + "deg)";
            break;
        case Kind::Skew:
            text += "skew(" + keptNumber(f.n[0]) + "deg, " + keptNumber(f.n[1]) + "deg)";
            break;
        case Kind::Matrix:
            text += "matrix(" + numbers(f, 6) + ")";
            break;
        case Kind::Matrix3d:
            text += "matrix3d(" + numbers(f, 16) + ")";
            break;
        case Kind::Perspective:
            text += f.x.value > 0 ? "perspective(" + lengthText(f.x) + ")" : "perspective(none)";
            break;
        }
    }
    return text;
}

TransformOrigin parseTransformOrigin(std::string_view text)
{
    auto tokens = transformTokens(text);
    Reader reader(tokens, 16, 16);
    std::vector<TransformLength> lengths;
    for (const auto& token : tokens)
        if (!token.is(Type::Whitespace))
            if (auto length = reader.length(token, true))
                lengths.push_back(*length);
    TransformOrigin origin;
    if (lengths.size() >= 2) {
        origin.x = lengths[0];
        origin.y = lengths[1];
    }
    if (lengths.size() >= 3)
        origin.z = lengths[2].value;
    return origin;
}

AffineTransform flatMatrix(const TransformList& list, Size size)
{
    return matrixOf(list, size).flat();
}

AffineTransform transformAbout(const TransformList& list, const CoreGraphics::Rect& box, Point origin)
{
    const double ox = box.minX() + origin.x, oy = box.minY() + origin.y;
    return AffineTransform::translation(-ox, -oy)
        .concat(flatMatrix(list, box.size))
        .concat(AffineTransform::translation(ox, oy));
}

std::string computedTransformText(const TransformList& list, Size size)
{
    if (list.empty())
        return "none";
    Matrix4 m = matrixOf(list, size);
    std::string text;
    auto add = [&](double value) { text += (text.empty() ? "" : ", ") + formatCssNumber(value); };
    if (m.isFlat()) {
        for (double value : {m.m[0][0], m.m[1][0], m.m[0][1], m.m[1][1], m.m[0][3], m.m[1][3]})
            add(value);
        return "matrix(" + text + ")";
    }
    for (int k = 0; k < 16; ++k)
        add(m.m[k % 4][k / 4]);
    return "matrix3d(" + text + ")";
}

std::string computedOriginText(std::string_view text, Size size)
{
    TransformOrigin origin = parseTransformOrigin(text);
    Point at = origin.in(size);
    std::string written = formatCssNumber(at.x) + "px " + formatCssNumber(at.y) + "px";
    if (origin.z != 0)
        written += " " + formatCssNumber(origin.z) + "px";
    return written;
}

} // namespace WebKit::detail
