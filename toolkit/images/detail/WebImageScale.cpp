#include "toolkit/images/detail/WebImageScale.h"

#include "platform/uikit/Screen.h"

namespace WebImage {

std::shared_ptr<UIKit::Image> scaledImageForKey(std::string_view key,
                                                const std::shared_ptr<UIKit::Image>& image)
{
    if (!image || key.size() < 8 || !UIKit::Screen::mainScreen())
        return image;
    std::string_view window = key.substr(key.size() - 8, 5);
    CoreGraphics::Float scale = window.find("@2x.") != std::string_view::npos ? 2.0 : 1.0;
    return UIKit::Image::imageWithCGImage(image->CGImage(), scale, UIKit::ImageOrientation::Up);
}

std::shared_ptr<UIKit::Image> imageWithData(const Foundation::Data& data, std::string_view key)
{
    return scaledImageForKey(key, UIKit::Image::imageWithData(data));
}

} // namespace WebImage
