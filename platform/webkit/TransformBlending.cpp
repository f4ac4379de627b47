#include "platform/webkit/detail/Transforms.h"

#include <cmath>
#include <numbers>

// Interpolating transforms as CSS does: function by function where both lists have the same kinds
// (none standing for the functions that do nothing), else through their matrices decomposed into
// translation, scales, rotation and the skew left over.
namespace WebKit::detail {

using CoreGraphics::AffineTransform;
using CoreGraphics::Size;
using Kind = TransformFunction::Kind;

namespace {

constexpr double kDegreesPerRadian = 180 / std::numbers::pi;

// A 2D matrix decomposed as CSS interpolates it: translation, scales, rotation (degrees) and
// the skew left over.
struct Decomposed {
    double tx = 0, ty = 0, sx = 1, sy = 1, angle = 0, m11 = 1, m12 = 0, m21 = 0, m22 = 1;
};

Decomposed decompose(const AffineTransform& t)
{
    Decomposed d;
    double row0x = t.a, row0y = t.b, row1x = t.c, row1y = t.d;
    d.tx = t.tx;
    d.ty = t.ty;
    d.sx = std::hypot(row0x, row0y);
    d.sy = std::hypot(row1x, row1y);
    if (row0x * row1y - row0y * row1x < 0) {
        if (row0x < row1y)
            d.sx = -d.sx;
        else
            d.sy = -d.sy;
    }
    if (d.sx != 0) {
        row0x /= d.sx;
        row0y /= d.sx;
    }
    if (d.sy != 0) {
        row1x /= d.sy;
        row1y /= d.sy;
    }
    d.angle = std::atan2(row0y, row0x);
    if (d.angle != 0) {
        double sn = -row0y, cs = row0x, m11 = row0x, m12 = row0y, m21 = row1x, m22 = row1y;
        row0x = cs * m11 + sn * m21;
        row0y = cs * m12 + sn * m22;
        row1x = -sn * m11 + cs * m21;
        row1y = -sn * m12 + cs * m22;
    }
    d.m11 = row0x;
    d.m12 = row0y;
    d.m21 = row1x;
    d.m22 = row1y;
    d.angle *= kDegreesPerRadian;
    return d;
}

AffineTransform recompose(const Decomposed& d)
{
    AffineTransform scale = AffineTransform::scale(d.sx, d.sy);
    AffineTransform skew{d.m11, d.m12, d.m21, d.m22, 0, 0};
    return scale.concat(skew)
        .concat(AffineTransform::rotation(d.angle / kDegreesPerRadian))
        .concat(AffineTransform::translation(d.tx, d.ty));
}

AffineTransform blend(const AffineTransform& from, const AffineTransform& to, double p)
{
    Decomposed a = decompose(from), b = decompose(to);
    // An x axis flipped on one side and a y axis on the other is a rotation instead.
    if ((a.sx < 0 && b.sy < 0) || (a.sy < 0 && b.sx < 0)) {
        a.sx = -a.sx;
        a.sy = -a.sy;
        a.angle += a.angle < 0 ? 180 : -180;
    }
    // Never the long way round.
    if (a.angle == 0)
        a.angle = 360;
    if (b.angle == 0)
        b.angle = 360;
    if (std::abs(a.angle - b.angle) > 180) {
        if (a.angle > b.angle)
            a.angle -= 360;
        else
            b.angle -= 360;
    }
    auto lerp = [p](double x, double y) { return x + (y - x) * p; };
    Decomposed d{lerp(a.tx, b.tx),   lerp(a.ty, b.ty),       lerp(a.sx, b.sx),
                 lerp(a.sy, b.sy),   lerp(a.angle, b.angle), lerp(a.m11, b.m11),
                 lerp(a.m12, b.m12), lerp(a.m21, b.m21),     lerp(a.m22, b.m22)};
    return recompose(d);
}

TransformFunction matrixFunction(const AffineTransform& t)
{
    TransformFunction f;
    f.kind = Kind::Matrix;
    f.n = {t.a, t.b, t.c, t.d, t.tx, t.ty};
    return f;
}

// The function that does nothing, of the kind of `like`.
TransformFunction identityLike(const TransformFunction& like)
{
    TransformFunction f;
    f.kind = like.kind;
    switch (like.kind) {
    case Kind::Translate:
        f.x.percent = like.x.percent;
        f.y.percent = like.y.percent;
        break;
    case Kind::Scale:
        f.n[0] = f.n[1] = f.n[2] = 1;
        break;
    case Kind::RotateAxis:
        f.n[0] = like.n[0];
        f.n[1] = like.n[1];
        f.n[2] = like.n[2];
        break;
    case Kind::Matrix:
        f.n = {1, 0, 0, 1, 0, 0};
        break;
    case Kind::Matrix3d:
        for (int k = 0; k < 16; k += 5)
            f.n[size_t(k)] = 1;
        break;
    default:
        break;
    }
    return f;
}

bool sameAxis(const TransformFunction& a, const TransformFunction& b)
{
    double la = std::hypot(a.n[0], a.n[1], a.n[2]), lb = std::hypot(b.n[0], b.n[1], b.n[2]);
    if (!(la > 0) || !(lb > 0))
        return false;
    for (size_t i = 0; i < 3; ++i)
        if (std::abs(a.n[i] / la - b.n[i] / lb) > 1e-9)
            return false;
    return true;
}

// Whether the two functions interpolate argument by argument.
bool interpolatable(const TransformFunction& a, const TransformFunction& b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case Kind::Translate:
        return a.x.percent == b.x.percent && a.y.percent == b.y.percent;
    case Kind::RotateAxis:
        return sameAxis(a, b);
    case Kind::Matrix3d:
    case Kind::Perspective:
        return false;
    default:
        return true;
    }
}

} // namespace

TransformList interpolateTransforms(const TransformList& from, const TransformList& to, double progress,
                                    Size size)
{
    if (from.empty() && to.empty())
        return {};
    // None stands for the functions of the other side that do nothing.
    TransformList identities;
    for (const auto& f : from.empty() ? to : to.empty() ? from : identities)
        identities.push_back(identityLike(f));
    const TransformList& a = from.empty() ? identities : from;
    const TransformList& b = to.empty() ? identities : to;
    bool byFunction = a.size() == b.size();
    for (size_t i = 0; byFunction && i < a.size(); ++i)
        byFunction = interpolatable(a[i], b[i]);
    if (!byFunction)
        return {matrixFunction(blend(flatMatrix(a, size), flatMatrix(b, size), progress))};
    auto lerp = [progress](double x, double y) { return x + (y - x) * progress; };
    TransformList result;
    result.reserve(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        const TransformFunction &x = a[i], &y = b[i];
        if (x.kind == Kind::Matrix) {
            result.push_back(matrixFunction(blend(flatMatrix({x}, size), flatMatrix({y}, size), progress)));
            continue;
        }
        TransformFunction f = x;
        f.x.value = lerp(x.x.value, y.x.value);
        f.y.value = lerp(x.y.value, y.y.value);
        f.z.value = lerp(x.z.value, y.z.value);
        for (size_t k = 0; k < 4; ++k)
            f.n[k] = lerp(x.n[k], y.n[k]);
        if (x.kind == Kind::RotateAxis && std::hypot(x.n[0], x.n[1], x.n[2]) > 0)
            for (size_t k = 0; k < 3; ++k)
                f.n[k] = x.n[k];
        result.push_back(f);
    }
    return result;
}

} // namespace WebKit::detail
