// Decoding an image into a drawable bitmap ahead of drawing (the category ForceDecode of
// images; a static member taking the image). The image cache does it on a background queue so
// that showing a poster never decodes it on the main thread:
//     auto drawable = ForceDecode::decodedImageWithImage(image);
#pragma once

#include "platform/uikit/Image.h"

#include <memory>

class ForceDecode {
public:
    // The image's bitmap drawn at full size into a new bitmap (device RGB, 8 bits a component,
    // premultiplied alpha first), as an upright image of the source's scale; null for no image
    // or when no bitmap can be made. A bitmap that is already whole and decoded is shared, not
    // drawn again.
    static std::shared_ptr<UIKit::Image> decodedImageWithImage(const std::shared_ptr<UIKit::Image>& image);
};
