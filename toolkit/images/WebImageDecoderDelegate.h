// What the image decoder hands back on the main thread: the drawable image (null when the
// bytes it was given made none) with the user info the request carried.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/uikit/Image.h"

#include <memory>

class WebImageDecoder;

class WebImageDecoderDelegate {
public:
    virtual ~WebImageDecoderDelegate() = default;

    virtual void imageDecoderDidFinishDecodingImage(WebImageDecoder& decoder,
                                                    const std::shared_ptr<UIKit::Image>& image,
                                                    const Foundation::Value& userInfo)
    {
    }
};
