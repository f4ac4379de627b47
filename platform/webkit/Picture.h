// Something a page shows as a picture: a fetched picture that an <img> or a CSS background
// names, and whatever else comes to draw that way (an SVG document drawn at the size laid out, a
// canvas's bitmap). The layout sizes a picture by its own size; painting asks it for its pixels
// at the size a box draws it, in the device's pixels, and it makes them then if it must. So a
// picture holds the pixels of what is shown of it, for as long as it is shown (PictureStore lets
// go of what a paint did not show), not of its own size for the page's life.
#pragma once

#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>

namespace CoreGraphics {
class Image;
}

namespace WebKit {

class Picture {
public:
    virtual ~Picture() = default;

    // Its own size in CSS pixels: what lays it out, and what naturalWidth and naturalHeight say.
    // 0 by 0 for a picture that has a ratio and no size (an SVG document with a viewBox alone): it
    // is as wide as its box's room.
    virtual CoreGraphics::Size naturalSize() const = 0;
    // Its width over its height, which a box of one given side keeps; none for a picture whose
    // sides are independent (an SVG document of the default size).
    virtual std::optional<CoreGraphics::Float> naturalRatio() const
    {
        const CoreGraphics::Size size = naturalSize();
        if (size.width > 0 && size.height > 0)
            return size.width / size.height;
        return std::nullopt;
    }
    // Pixels to draw it in a box `pixels` large (device pixels: the box's CSS pixels times the
    // screen's scale), made now if need be; they may be of another size, which drawing scales.
    // Null while it has none to show.
    virtual std::shared_ptr<const CoreGraphics::Image> pixelsFor(CoreGraphics::Size pixels) = 0;
    // It lies near what a paint shows (it may show next): what it holds is kept, nothing is made.
    virtual void keep() {}

    // A picture of pixels that are there already, shown as they are at their size in CSS pixels
    // (a stopped page's last picture, a canvas's bitmap).
    static std::shared_ptr<Picture> ofImage(std::shared_ptr<const CoreGraphics::Image> image);
};

} // namespace WebKit
