// Scaling pictures for the places that show them: down to a longest side (the phone's show
// banner), or filling a box with the overflow cut equally from both sides (the news pictures).
// Both keep nothing between calls; the first depends on the main screen's scale.
//
//     auto banner = ImageResizer::resizeImage(image, 320);
//     auto picture = ImageResizer::imageByScalingAndCroppingForSize({130, 170}, image);
#pragma once

#include "platform/uikit/Image.h"

#include <memory>

class ImageResizer {
public:
    // An image whose longer side is at most `length` points at the screen's scale: the image
    // itself when its pixels already fit (the same pixels at the screen's scale when its own
    // scale is lower), else its pixels scaled down to whole pixels at the screen's scale, in
    // the image's orientation. Nothing for no image, or when no bitmap can be made.
    static std::shared_ptr<UIKit::Image> resizeImage(const std::shared_ptr<UIKit::Image>& image,
                                                     float length);
    // An image of exactly `size` points at scale 1: the image scaled by the larger of the two
    // factors that bring it to the size and centred, so what overflows is cut equally at both
    // ends; no image leaves the picture transparent. Nothing (with the console line "could not
    // scale image") when no picture of the size can be drawn.
    static std::shared_ptr<UIKit::Image>
    imageByScalingAndCroppingForSize(CoreGraphics::Size size, const std::shared_ptr<UIKit::Image>& image);
};
