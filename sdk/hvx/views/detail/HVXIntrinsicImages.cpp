#include "sdk/hvx/views/detail/HVXIntrinsicImages.h"

#include "platform/foundation/Data.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/View.h"
#include "sdk/hvx/support/HVXDevice.h"

#include <mutex>

// The build embeds these (sdk/hvx/CMakeLists.txt): PNG files as Base64 text.
namespace HVXIntrinsicImagesData {
extern const char* const browserBackButton;
extern const char* const browserBackButton2x;
extern const char* const browserForwardButton;
extern const char* const browserForwardButton2x;
extern const char* const closeButton;
extern const char* const closeButton2x;
} // namespace HVXIntrinsicImagesData

std::shared_ptr<HVXIntrinsicImages> HVXIntrinsicImages::sharedInstance()
{
    static std::once_flag s_once;
    static std::shared_ptr<HVXIntrinsicImages> s_shared;
    std::call_once(s_once, [] { s_shared = std::make_shared<HVXIntrinsicImages>(); });
    return s_shared;
}

std::optional<std::string_view> HVXIntrinsicImages::chooseImage(std::string_view normal,
                                                                std::string_view doubleDensity) const
{
    const float density = HVXDevice::sharedInstance()->screenDensity();
    if (density <= 0)
        return std::nullopt;
    return density == 1 ? normal : doubleDensity;
}

std::shared_ptr<UIKit::Image> HVXIntrinsicImages::createImageFromEncoding(std::string_view encoding) const
{
    auto data = Foundation::Data::fromBase64(encoding);
    if (!data)
        return nullptr;
    const float density = HVXDevice::sharedInstance()->screenDensity();
    return UIKit::Image::imageWithData(*data, density > 0 ? density : 1);
}

namespace {

std::shared_ptr<UIKit::Image> buildOnce(std::shared_ptr<UIKit::Image>& image,
                                        const HVXIntrinsicImages& images, const char* normal,
                                        const char* doubleDensity)
{
    if (!image) {
        if (auto chosen = images.chooseImage(normal, doubleDensity))
            image = images.createImageFromEncoding(*chosen);
    }
    return image;
}

} // namespace

std::shared_ptr<UIKit::Image> HVXIntrinsicImages::browserBackButton()
{
    return buildOnce(m_back, *this, HVXIntrinsicImagesData::browserBackButton,
                     HVXIntrinsicImagesData::browserBackButton2x);
}

std::shared_ptr<UIKit::Image> HVXIntrinsicImages::browserForwardButton()
{
    return buildOnce(m_forward, *this, HVXIntrinsicImagesData::browserForwardButton,
                     HVXIntrinsicImagesData::browserForwardButton2x);
}

std::shared_ptr<UIKit::Image> HVXIntrinsicImages::closeButton()
{
    return buildOnce(m_close, *this, HVXIntrinsicImagesData::closeButton,
                     HVXIntrinsicImagesData::closeButton2x);
}

std::shared_ptr<UIKit::Image> HVXIntrinsicImages::screenshotOfView(const std::shared_ptr<UIKit::View>& view)
{
    if (!view)
        return nullptr;
    const auto bounds = view->bounds();
    UIKit::GraphicsBeginImageContextWithOptions(bounds.size, false, 0);
    auto context = UIKit::GraphicsGetCurrentContext();
    if (context) {
        // The paint pass draws a view in its superview's space; the picture starts at its frame.
        const auto frame = view->frame();
        context->translateCTM(-frame.origin.x, -frame.origin.y);
        UIKit::Painter::paintView(context, *view);
    }
    auto image = UIKit::GraphicsGetImageFromCurrentImageContext();
    UIKit::GraphicsEndImageContext();
    return image;
}
