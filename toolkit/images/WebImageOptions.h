// What a requester may ask of the image manager besides the image, as bits of one number: fetch
// an address again although its bytes once made no image, load it only while the user is not
// scrolling, and keep the image in memory without writing a file for it.
//
//     manager->downloadWithURL(url, requester, WebImageRetryFailed | WebImageLowPriority);
#pragma once

#include "platform/foundation/Error.h"
#include "platform/uikit/Image.h"

#include <functional>
#include <memory>

using WebImageOptions = unsigned;

inline constexpr WebImageOptions WebImageRetryFailed = 1;
inline constexpr WebImageOptions WebImageLowPriority = 2;
inline constexpr WebImageOptions WebImageCacheMemoryOnly = 4;

// The blocks a requester may hand over with a request; both run on the main thread.
using WebImageSuccessBlock = std::function<void(const std::shared_ptr<UIKit::Image>& image)>;
// The error is null when the address answered bytes that make no image.
using WebImageFailureBlock = std::function<void(const Foundation::ErrorPtr& error)>;
