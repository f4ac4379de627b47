#include "toolkit/images/ImageResizer.h"

#include "platform/foundation/Log.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Screen.h"

#include <algorithm>

using UIKit::Image;

std::shared_ptr<Image> ImageResizer::resizeImage(const std::shared_ptr<Image>& image, float length)
{
    if (!image)
        return nullptr;
    const float screenScale = std::max(float(UIKit::Screen::mainScreen()->scale()), 1.0f);
    const float target = length * screenScale;
    const float pixelWidth = float(image->size().width * image->scale());
    const float pixelHeight = float(image->size().height * image->scale());

    if (pixelWidth <= target && pixelHeight <= target) {
        if (image->scale() < screenScale)
            return Image::imageWithCGImage(image->CGImage(), screenScale, image->imageOrientation());
        return image;
    }

    const float factor = std::min(target / std::max(pixelWidth, pixelHeight), 1.0f);
    const int width = int(pixelWidth * factor);
    const int height = int(pixelHeight * factor);
    auto context = CoreGraphics::Context::createBitmap(width, height);
    if (!context)
        return nullptr;
    context->drawImage({0, 0, CoreGraphics::Float(width), CoreGraphics::Float(height)}, image->CGImage());
    return Image::imageWithCGImage(context->bitmapImage(), screenScale, image->imageOrientation());
}

std::shared_ptr<Image> ImageResizer::imageByScalingAndCroppingForSize(CoreGraphics::Size size,
                                                                      const std::shared_ptr<Image>& image)
{
    const float targetWidth = float(size.width), targetHeight = float(size.height);
    CoreGraphics::Rect drawn{0, 0, targetWidth, targetHeight};
    const float width = image ? float(image->size().width) : 0;
    const float height = image ? float(image->size().height) : 0;
    // A picture without area has nothing to scale: it is drawn (as nothing) over the box.
    if (width > 0 && height > 0 && (width != targetWidth || height != targetHeight)) {
        const float widthFactor = targetWidth / width, heightFactor = targetHeight / height;
        const float scaleFactor = std::max(widthFactor, heightFactor);
        const float scaledWidth = width * scaleFactor, scaledHeight = height * scaleFactor;
        drawn.size = {scaledWidth, scaledHeight};
        if (widthFactor > heightFactor)
            drawn.origin.y = (targetHeight - scaledHeight) * 0.5f;
        else if (widthFactor < heightFactor)
            drawn.origin.x = (targetWidth - scaledWidth) * 0.5f;
    }

    UIKit::GraphicsBeginImageContextWithOptions({targetWidth, targetHeight}, false, 1);
    if (image)
        image->drawInRect(drawn);
    std::shared_ptr<Image> result = UIKit::GraphicsGetImageFromCurrentImageContext();
    UIKit::GraphicsEndImageContext();
    if (!result)
        Foundation::log("could not scale image");
    return result;
}
