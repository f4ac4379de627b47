// The pictures the ad SDK carries inside its program: the in-app browser's Back and Forward
// arrows and the full-screen close button, each as PNG text in Base64 at normal and double
// density (drawn by the build's art tool and embedded at build time). Each image is decoded
// once, at the device's density, and kept for the process.
//
//     auto close = HVXIntrinsicImages::sharedInstance()->closeButton();
//
// Main-thread object.
#pragma once

#include "platform/foundation/Object.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace UIKit {
class Image;
class View;
} // namespace UIKit

class HVXIntrinsicImages : public Foundation::Named<HVXIntrinsicImages, "HVXIntrinsicImages"> {
public:
    static std::shared_ptr<HVXIntrinsicImages> sharedInstance();

    std::shared_ptr<UIKit::Image> browserBackButton();
    std::shared_ptr<UIKit::Image> browserForwardButton();
    std::shared_ptr<UIKit::Image> closeButton();

    // Decodes Base64 PNG text into an image at the device's density; nothing when it does not
    // decode.
    std::shared_ptr<UIKit::Image> createImageFromEncoding(std::string_view encoding) const;
    // The normal-density text on a density-1 screen, the double-density one otherwise.
    std::optional<std::string_view> chooseImage(std::string_view normal,
                                                std::string_view doubleDensity) const;
    // The view's layer drawn at its bounds' size.
    static std::shared_ptr<UIKit::Image> screenshotOfView(const std::shared_ptr<UIKit::View>& view);

private:
    std::shared_ptr<UIKit::Image> m_back, m_forward, m_close;
};
