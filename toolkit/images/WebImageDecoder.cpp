#include "toolkit/images/WebImageDecoder.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NoDestructor.h"
#include "toolkit/images/ForceDecode.h"
#include "toolkit/images/detail/WebImageScale.h"

namespace {

std::shared_ptr<UIKit::Image> decodedOrAsIs(const std::shared_ptr<UIKit::Image>& image)
{
    auto decoded = ForceDecode::decodedImageWithImage(image);
    return decoded ? decoded : image;
}

// Back on the main thread, not waiting; the delegate is only ever locked there, and the user
// info (moved out of the decoding block) is released there too.
void deliver(std::weak_ptr<WebImageDecoder> decoder, std::weak_ptr<WebImageDecoderDelegate> delegate,
             std::shared_ptr<UIKit::Image> image, Foundation::Value userInfo)
{
    Dispatch::Queue::main().async([decoder = std::move(decoder), delegate = std::move(delegate),
                                   image = std::move(image), userInfo = std::move(userInfo)] {
        auto strongDecoder = decoder.lock();
        auto strongDelegate = delegate.lock();
        if (strongDecoder && strongDelegate)
            strongDelegate->imageDecoderDidFinishDecodingImage(*strongDecoder, image, userInfo);
    });
}

} // namespace

std::shared_ptr<WebImageDecoder> WebImageDecoder::sharedImageDecoder()
{
    // Its queue's workers may outlive the statics: the shared decoder is never destroyed.
    static Foundation::NoDestructor<std::shared_ptr<WebImageDecoder>> s_decoder(
        std::make_shared<WebImageDecoder>());
    return *s_decoder;
}

WebImageDecoder::WebImageDecoder()
    : m_imageDecodingQueue(Foundation::OperationQueue::create("WebImageDecoder"))
{
    m_imageDecodingQueue->setMaxConcurrentOperationCount(MaxConcurrentDecodes);
}

void WebImageDecoder::decodeImage(const std::shared_ptr<UIKit::Image>& image,
                                  const std::shared_ptr<WebImageDecoderDelegate>& delegate,
                                  const Foundation::Value& userInfo)
{
    if (!image || !delegate)
        return;
    m_imageDecodingQueue->addOperationWithBlock([decoder = weakSelf<WebImageDecoder>(),
                                                 weakDelegate = std::weak_ptr(delegate), image,
                                                 userInfo]() mutable {
        auto decoded = decodedOrAsIs(image);
        deliver(std::move(decoder), std::move(weakDelegate), std::move(decoded), std::move(userInfo));
    });
}

void WebImageDecoder::decodeImageData(std::shared_ptr<const Foundation::Data> data, const std::string& key,
                                      const std::shared_ptr<WebImageDecoderDelegate>& delegate,
                                      const Foundation::Value& userInfo)
{
    if (!delegate)
        return;
    m_imageDecodingQueue->addOperationWithBlock([decoder = weakSelf<WebImageDecoder>(),
                                                 weakDelegate = std::weak_ptr(delegate),
                                                 data = std::move(data), key, userInfo]() mutable {
        auto image = data ? WebImage::imageWithData(*data, key) : nullptr;
        // The bytes go as soon as they are pixels; the downloader and the disk cache may still
        // share them.
        data.reset();
        // The user info leaves this block with the result: what it holds is released on the
        // main thread, never here.
        deliver(std::move(decoder), std::move(weakDelegate), image ? decodedOrAsIs(image) : nullptr,
                std::move(userInfo));
    });
}
