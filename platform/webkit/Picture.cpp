#include "platform/webkit/Picture.h"

#include "platform/graphics/Image.h"

namespace WebKit {

namespace {

class ImagePicture final : public Picture {
public:
    explicit ImagePicture(std::shared_ptr<const CoreGraphics::Image> image) : m_image(std::move(image)) {}

    CoreGraphics::Size naturalSize() const override
    {
        return {CoreGraphics::Float(m_image->width()), CoreGraphics::Float(m_image->height())};
    }
    std::shared_ptr<const CoreGraphics::Image> pixelsFor(CoreGraphics::Size) override { return m_image; }

private:
    std::shared_ptr<const CoreGraphics::Image> m_image;
};

} // namespace

std::shared_ptr<Picture> Picture::ofImage(std::shared_ptr<const CoreGraphics::Image> image)
{
    if (!image)
        return nullptr;
    return std::make_shared<ImagePicture>(std::move(image));
}

} // namespace WebKit
