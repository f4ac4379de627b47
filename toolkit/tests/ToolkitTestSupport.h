// What the toolkit's tests share: frames read back from the view-tree dump and views painted
// through the paint pass, with pixel probes.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/View.h"
#include "toolkit/ToolkitClasses.h"

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string_view>

namespace ToolkitTest {

// The "frame" of a view's entry in the dump.
inline CoreGraphics::Rect dumpedFrame(const Foundation::Dictionary& entry)
{
    const Foundation::Value& f = entry["frame"];
    return {f.at(0).doubleValue(), f.at(1).doubleValue(), f.at(2).doubleValue(), f.at(3).doubleValue()};
}

// The first object of a nib written out in the test, made as the screens' nibs make it.
template <class T> std::shared_ptr<T> fromNib(std::string_view json)
{
    Toolkit::registerClasses();
    Foundation::ErrorPtr error;
    auto nib = UIKit::Nib::nibWithData(Foundation::Data::fromString(json), "Test", &error);
    auto objects = nib ? nib->instantiateWithOwner(nullptr, {}, &error) : std::nullopt;
    if (!objects || objects->empty())
        return nullptr;
    return std::dynamic_pointer_cast<T>(objects->front());
}

// The view alone on an opaque black picture of its frame, after layout, through the paint
// pass, one pixel per point.
inline CoreGraphics::Image painted(const std::shared_ptr<UIKit::View>& view)
{
    view->layoutIfNeeded();
    CoreGraphics::Rect frame = view->frame();
    auto context = CoreGraphics::Context::create(frame.size, 1, true);
    context->translateCTM(-frame.origin.x, -frame.origin.y);
    UIKit::Painter::paintView(context, *view);
    return context->bitmapImage();
}

struct Rgb {
    int red, green, blue;
};

inline constexpr Rgb White{255, 255, 255};
inline constexpr Rgb Black{0, 0, 0};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

inline Rgb rgbAt(const CoreGraphics::Image& image, int x, int y)
{
    CoreGraphics::Image::Pixel p = image.pixel(x, y);
    return {p.red, p.green, p.blue};
}

// Each channel within `tolerance` of the expected one.
inline bool near(Rgb actual, Rgb expected, int tolerance = 3)
{
    return std::abs(actual.red - expected.red) <= tolerance &&
           std::abs(actual.green - expected.green) <= tolerance &&
           std::abs(actual.blue - expected.blue) <= tolerance;
}

// `top` at `alpha` over `bottom`, per channel, as 0–255 levels.
inline Rgb over(Rgb top, double alpha, Rgb bottom)
{
    auto mix = [&](int a, int b) { return int(a * alpha + b * (1 - alpha) + 0.5); };
    return {mix(top.red, bottom.red), mix(top.green, bottom.green), mix(top.blue, bottom.blue)};
}

} // namespace ToolkitTest
