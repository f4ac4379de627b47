// The current drawing context of UIKit (UIGraphics…): a per-thread stack of contexts. Image
// contexts begun here draw into a new bitmap whose picture is taken as an image; the paint
// pass pushes the context a view draws in, so drawRect: bodies, string drawing and image
// drawing find it with GraphicsGetCurrentContext().
//
//     UIKit::GraphicsBeginImageContextWithOptions(size, false, 0); // 0: the screen's scale
//     UIKit::GraphicsGetCurrentContext()->fillRect(...);
//     auto image = UIKit::GraphicsGetImageFromCurrentImageContext();
//     UIKit::GraphicsEndImageContext();
#pragma once

#include "platform/graphics/Context.h"

#include <memory>

namespace UIKit {

class Image;

// A size without pixels begins a context slot that holds nothing, as the platform's does:
// drawing finds no context and the end call still balances the begin.
void GraphicsBeginImageContext(CoreGraphics::Size size);
void GraphicsBeginImageContextWithOptions(CoreGraphics::Size size, bool opaque, CoreGraphics::Float scale);
// Nothing when no context is current.
std::shared_ptr<CoreGraphics::Context> GraphicsGetCurrentContext();
// The current image context's picture at its scale; nothing unless the current context is an
// image context begun here.
std::shared_ptr<Image> GraphicsGetImageFromCurrentImageContext();
// Ends the current image context (nothing when the current context is not one).
void GraphicsEndImageContext();
void GraphicsPushContext(std::shared_ptr<CoreGraphics::Context> context);
// Removes the current context whatever it is.
void GraphicsPopContext();

} // namespace UIKit
