// How bytes from the image cache's files and downloads become an image: the scale follows the
// address, so a "…@2x.png" poster is drawn at half its pixel size, as the bundle's own
// "@2x" images are.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/uikit/Image.h"

#include <memory>
#include <string_view>

namespace WebImage {

// With a key of 8 characters or more: the image rebuilt upright with scale 2 when "@2x." lies
// within the 5 characters that begin 8 before the end, else with scale 1. A shorter key leaves
// the image as it is.
std::shared_ptr<UIKit::Image> scaledImageForKey(std::string_view key,
                                                const std::shared_ptr<UIKit::Image>& image);

// The bytes as an image under the scale rule; null when they are not an image.
std::shared_ptr<UIKit::Image> imageWithData(const Foundation::Data& data, std::string_view key);

} // namespace WebImage
