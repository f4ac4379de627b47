// UIImageView: shows one image (or, while highlighted, its highlighted image when it has one)
// placed in its bounds by its content mode: stretched (scale to fill, the default), scaled
// whole inside (aspect fit) or over (aspect fill) keeping its proportions, or at its own size
// against the centre, an edge or a corner. What lies outside the bounds shows unless the view
// clips to them, as the platform's layer contents do.
//
// Made with an image, the view takes the image's size; later images keep the frame. It takes
// no touches unless told to.
//
//     auto check =
//     std::make_shared<UIKit::ImageView>(UIKit::Image::imageNamed("SeasonSelectorCheckMark_iPad"));
//
// Image views are main-thread objects.
#pragma once

#include "platform/uikit/Image.h"
#include "platform/uikit/View.h"

#include <memory>

namespace UIKit {

class ImageView : public Foundation::Named<ImageView, "UIImageView", View> {
public:
    ImageView();
    explicit ImageView(const Rect& frame);
    explicit ImageView(std::shared_ptr<Image> image, std::shared_ptr<Image> highlightedImage = nullptr);

    const std::shared_ptr<Image>& image() const { return m_image; }
    virtual void setImage(std::shared_ptr<Image> image);
    const std::shared_ptr<Image>& highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(std::shared_ptr<Image> image);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    // The image drawn now.
    std::shared_ptr<Image> shownImage() const;

    // The rectangle an image of `size` takes in `bounds` under `mode`.
    static Rect contentRect(ViewContentMode mode, Size size, const Rect& bounds);

    // The image's size (zero without one).
    Size sizeThatFits(Size size) const override;
    void drawRect(CoreGraphics::Context& context, const Rect& rect) override;
    // "image": the name of the image shown.
    void describe(Foundation::Dictionary& facts) const override;

private:
    std::shared_ptr<Image> m_image;
    std::shared_ptr<Image> m_highlightedImage;
    bool m_highlighted = false;
};

} // namespace UIKit
