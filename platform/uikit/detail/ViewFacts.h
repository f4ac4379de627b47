// The forms in which the built-in views tell the view-tree dump what they show (View::describe):
// a font as its name and size ("HelveticaNeue-Bold 15"), an image as the name it was loaded
// under (empty for an image made otherwise).
#pragma once

#include "platform/foundation/Format.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"

#include <memory>
#include <string>

namespace UIKit::ViewFacts {

inline std::string font(const Font& font)
{
    return font.fontName() + " " + Foundation::format("%g", font.pointSize());
}

inline std::string image(const Image& image)
{
    return image.resourceName();
}

} // namespace UIKit::ViewFacts
