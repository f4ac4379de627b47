#include "platform/uikit/GraphicsContext.h"

#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Image.h"

#include <vector>

namespace UIKit {

namespace {

struct Entry {
    std::shared_ptr<CoreGraphics::Context> context;
    bool imageContext = false;
};

std::vector<Entry>& stack()
{
    thread_local std::vector<Entry> s_stack;
    return s_stack;
}

} // namespace

void GraphicsBeginImageContext(CoreGraphics::Size size)
{
    GraphicsBeginImageContextWithOptions(size, false, 1);
}

void GraphicsBeginImageContextWithOptions(CoreGraphics::Size size, bool opaque, CoreGraphics::Float scale)
{
    if (scale == 0)
        scale = System::DeviceProfile::current().scale;
    stack().push_back({CoreGraphics::Context::create(size, scale, opaque), true});
}

std::shared_ptr<CoreGraphics::Context> GraphicsGetCurrentContext()
{
    return stack().empty() ? nullptr : stack().back().context;
}

std::shared_ptr<Image> GraphicsGetImageFromCurrentImageContext()
{
    if (stack().empty() || !stack().back().imageContext || !stack().back().context)
        return nullptr;
    const auto& context = *stack().back().context;
    return Image::imageWithCGImage(context.bitmapImage(), context.scale());
}

void GraphicsEndImageContext()
{
    if (!stack().empty() && stack().back().imageContext)
        stack().pop_back();
}

void GraphicsPushContext(std::shared_ptr<CoreGraphics::Context> context)
{
    stack().push_back({std::move(context), false});
}

void GraphicsPopContext()
{
    if (!stack().empty())
        stack().pop_back();
}

} // namespace UIKit
