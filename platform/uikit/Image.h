// UIImage: an immutable picture with a scale (pixels per point) and an orientation, made from
// the bundle's image files by name, from PNG or JPEG bytes or files, or from a bitmap. Undecodable
// bytes give no image. A stretchable or resizable copy keeps cap insets and draws nine-sliced:
// the corners at their own size, the edges stretched along themselves, the centre both ways.
//
// `imageNamed` looks for "<name>.png" (or the name's own extension) in the main bundle and then
// in the folders added with `addSearchPath` (the build's generated art); on a scale-2 device the
// "@2x" file comes first and the plain one is the fallback, on a scale-1 device the other way
// round. Found images stay in a name cache.
//
// Drawing goes into the current context (GraphicsContext.h), upright in its y-down space.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace UIKit {

using EdgeInsets = CoreGraphics::EdgeInsets;

// The values of UIImageOrientation: how the stored pixels turn to show the picture upright.
enum class ImageOrientation : int {
    Up = 0,
    Down,
    Left,
    Right,
    UpMirrored,
    DownMirrored,
    LeftMirrored,
    RightMirrored
};

class Image : public Foundation::Named<Image, "UIImage"> {
    class Key {
        friend class Image;
        Key() = default;
    };

public:
    static std::shared_ptr<Image> imageNamed(std::string_view name);
    // A folder searched after the main bundle by `imageNamed`.
    static void addSearchPath(const std::string& folder);
    // The scale is 2 for a file named "...@2x.<extension>".
    static std::shared_ptr<Image> imageWithContentsOfFile(const std::string& path);
    static std::shared_ptr<Image> imageWithData(const Foundation::Data& data, CoreGraphics::Float scale = 1);
    static std::shared_ptr<Image> imageWithCGImage(const CoreGraphics::Image& image,
                                                   CoreGraphics::Float scale = 1,
                                                   ImageOrientation orientation = ImageOrientation::Up);

    Image(Key, CoreGraphics::Image image, CoreGraphics::Float scale, ImageOrientation orientation);

    const CoreGraphics::Image& CGImage() const { return m_image; }
    // In points, as shown (width and height trade places for the left and right orientations).
    CoreGraphics::Size size() const;
    CoreGraphics::Float scale() const { return m_scale; }
    ImageOrientation imageOrientation() const { return m_orientation; }

    // The platform's stretchable image: the right cap is the width less the left cap less one
    // point, the bottom cap likewise; a cap of 0 stretches the whole image in that direction.
    std::shared_ptr<Image> stretchableImageWithLeftCapWidth(int leftCapWidth, int topCapHeight) const;
    std::shared_ptr<Image> resizableImageWithCapInsets(const EdgeInsets& capInsets) const;
    const EdgeInsets& capInsets() const { return m_capInsets; }
    int leftCapWidth() const { return int(m_capInsets.left); }
    int topCapHeight() const { return int(m_capInsets.top); }

    // The name `imageNamed` found it under (for the view-tree dump); empty for other images.
    const std::string& resourceName() const { return m_resourceName; }

    void drawInRect(const CoreGraphics::Rect& rect) const;
    void drawInRect(const CoreGraphics::Rect& rect, CoreGraphics::BlendMode blendMode,
                    CoreGraphics::Float alpha) const;
    void drawAtPoint(CoreGraphics::Point point) const;
    void drawAtPoint(CoreGraphics::Point point, CoreGraphics::BlendMode blendMode,
                     CoreGraphics::Float alpha) const;

private:
    std::shared_ptr<Image> copyWithCapInsets(const EdgeInsets& insets) const;
    void drawNineSliced(CoreGraphics::Context& context, const CoreGraphics::Rect& rect) const;
    void drawOriented(CoreGraphics::Context& context, const CoreGraphics::Rect& rect) const;

    CoreGraphics::Image m_image;
    CoreGraphics::Float m_scale = 1;
    ImageOrientation m_orientation = ImageOrientation::Up;
    EdgeInsets m_capInsets;
    std::string m_resourceName;
};

// UIImagePNGRepresentation and UIImageJPEGRepresentation (quality 0–1): the stored pixels
// encoded; nothing for no image.
std::optional<Foundation::Data> ImagePNGRepresentation(const std::shared_ptr<Image>& image);
std::optional<Foundation::Data> ImageJPEGRepresentation(const std::shared_ptr<Image>& image,
                                                        CoreGraphics::Float compressionQuality);

} // namespace UIKit
