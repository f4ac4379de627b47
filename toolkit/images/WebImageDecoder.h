// Decodes images for the image cache off the main thread: on its own operation queue an image
// is drawn into a bitmap (ForceDecode), and the result goes back to the delegate on the main
// thread, without the caller waiting. Downloaded bytes can be handed over as they are, so that
// turning them into pixels happens on the queue as well.
//
//     WebImageDecoder::sharedImageDecoder()->decodeImage(image, self<WebImageDecoderDelegate>(), info);
//
// At most MaxConcurrentDecodes run at once: each may hold a picture of up to
// Image::MaximumDecodedPixels while it is made, so the width of the queue bounds what decodes
// under way cost (a page of large posters waits its turn instead of decoding all at once). When
// the application is about to terminate, the image cache drops the decodes still waiting and
// waits for the running ones (WebImageCache::stopWork).
//
// The delegate is held weakly: one that went away before the result arrives hears nothing.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/Image.h"
#include "toolkit/images/WebImageDecoderDelegate.h"

#include <memory>
#include <string>

class WebImageDecoder : public Foundation::Named<WebImageDecoder, "WebImageDecoder"> {
public:
    // Two decodes of the largest picture take 32 MB of pixels; posters keep two cores busy.
    static constexpr int MaxConcurrentDecodes = 2;

    static std::shared_ptr<WebImageDecoder> sharedImageDecoder();

    WebImageDecoder();

    // The decoded copy, or the image itself when no bitmap could be made.
    void decodeImage(const std::shared_ptr<UIKit::Image>& image,
                     const std::shared_ptr<WebImageDecoderDelegate>& delegate,
                     const Foundation::Value& userInfo);
    // The bytes made into an image under the scale rule of `key` and decoded; a null image
    // when they are not one. The bytes are shared, not copied.
    void decodeImageData(std::shared_ptr<const Foundation::Data> data, const std::string& key,
                         const std::shared_ptr<WebImageDecoderDelegate>& delegate,
                         const Foundation::Value& userInfo);

    const std::shared_ptr<Foundation::OperationQueue>& imageDecodingQueue() const
    {
        return m_imageDecodingQueue;
    }

private:
    std::shared_ptr<Foundation::OperationQueue> m_imageDecodingQueue;
};
