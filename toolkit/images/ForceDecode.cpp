#include "toolkit/images/ForceDecode.h"

#include "platform/graphics/Context.h"

std::shared_ptr<UIKit::Image> ForceDecode::decodedImageWithImage(const std::shared_ptr<UIKit::Image>& image)
{
    if (!image)
        return nullptr;
    const CoreGraphics::Image& bitmap = image->CGImage();
    if (bitmap.width() <= 0 || bitmap.height() <= 0)
        return nullptr;
    // Pixels here are always decoded, in the very format a bitmap context draws: an image that
    // is the whole of its pixels is its own drawn copy, and sharing them spares a second copy of
    // the picture while it is decoded.
    if (bitmap.isWholeBitmap())
        return UIKit::Image::imageWithCGImage(bitmap, image->scale(), UIKit::ImageOrientation::Up);
    auto context = CoreGraphics::Context::createBitmap(bitmap.width(), bitmap.height());
    if (!context)
        return nullptr;
    context->drawImage(CoreGraphics::Rect(0, 0, bitmap.width(), bitmap.height()), bitmap);
    return UIKit::Image::imageWithCGImage(context->bitmapImage(), image->scale(),
                                          UIKit::ImageOrientation::Up);
}
