// One HTTP fetch of one image address for the image cache. Started on the main thread, it
// loads on the main run loop — in every common mode, so it goes on while the user scrolls, or,
// when low priority, only in the default mode — ignoring locally cached data, with a 15-second
// time-out. An answer with status 400 or above ends it as a failure whose error has the status
// as its code. The received bytes become an image (scale rule, decoded) on the shared decoder's
// queue before the delegate gets it back on the main thread; the bytes are handed there, and on
// to the disk cache, as one shared buffer, never copied.
//
// A body is at most MaximumImageBytes: an answer whose Content-Length says more is refused at
// once, and one that goes on past the limit is cut off there (the time-out only fires after 15
// seconds of silence, so a server that keeps sending would never be stopped by it). A refused
// body ends as bytes that make no image do: a finish without an image.
//
// Each connection posts "WebImageDownloadStartNotification" when it starts and
// "WebImageDownloadStopNotification" when it ends in any way (finished, failed, refused by
// status, cancelled), with no object, so a network activity indicator can follow them.
//
//     auto downloader = WebImageDownloader::downloaderWithURL(url, self<WebImageDownloaderDelegate>(),
//                                                             info, lowPriority);
//
// The delegate is held weakly; after cancel() it hears nothing more. Main thread only.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLConnectionDelegate.h"
#include "toolkit/images/WebImageDecoderDelegate.h"
#include "toolkit/images/WebImageDownloaderDelegate.h"

#include <memory>
#include <optional>

inline constexpr const char* WebImageDownloadStartNotification = "WebImageDownloadStartNotification";
inline constexpr const char* WebImageDownloadStopNotification = "WebImageDownloadStopNotification";

class WebImageDownloader : public Foundation::Named<WebImageDownloader, "WebImageDownloader">,
                           public Foundation::URLConnectionDelegate,
                           public WebImageDecoderDelegate {
    class Key {
        friend class WebImageDownloader;
        Key() = default;
    };

public:
    static constexpr double TimeoutInterval = 15;
    // What a poster needs is well under a megabyte, and the largest picture the decoders accept
    // (Image::MaximumDecodedPixels, 2048 x 2048) is a few megabytes in any honest encoding: 8 MB
    // leaves room for those and bounds what one hostile answer costs.
    static constexpr size_t MaximumImageBytes = 8 * 1024 * 1024;

    static std::shared_ptr<WebImageDownloader>
    downloaderWithURL(const std::optional<Foundation::URL>& url,
                      const std::shared_ptr<WebImageDownloaderDelegate>& delegate);
    static std::shared_ptr<WebImageDownloader>
    downloaderWithURL(const std::optional<Foundation::URL>& url,
                      const std::shared_ptr<WebImageDownloaderDelegate>& delegate,
                      const Foundation::Value& userInfo);
    // Made and started on the main thread (the caller waits until it has started).
    static std::shared_ptr<WebImageDownloader>
    downloaderWithURL(const std::optional<Foundation::URL>& url,
                      const std::shared_ptr<WebImageDownloaderDelegate>& delegate,
                      const Foundation::Value& userInfo, bool lowPriority);
    // Does nothing: the connections are not limited.
    static void setMaxConcurrentDownloads(unsigned max) {}

    explicit WebImageDownloader(Key) {}

    // Without a connection (no address) the delegate is told of a failure with no error.
    void start();
    void cancel();

    const std::optional<Foundation::URL>& url() const { return m_url; }
    void setUrl(std::optional<Foundation::URL> url) { m_url = std::move(url); }
    std::shared_ptr<WebImageDownloaderDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<WebImageDownloaderDelegate>& delegate) { m_delegate = delegate; }
    // The running connection, or null.
    const Foundation::URLConnectionPtr& connection() const { return m_connection; }
    const Foundation::Data& imageData() const { return *m_imageData; }
    // The same bytes as the buffer the decoder and the disk cache share.
    std::shared_ptr<const Foundation::Data> sharedImageData() const { return m_imageData; }
    const Foundation::Value& userInfo() const { return m_userInfo; }
    void setUserInfo(Foundation::Value userInfo) { m_userInfo = std::move(userInfo); }
    bool lowPriority() const { return m_lowPriority; }
    void setLowPriority(bool lowPriority) { m_lowPriority = lowPriority; }

    void didReceiveResponse(const Foundation::URLConnectionPtr& connection,
                            const Foundation::URLResponsePtr& response) override;
    void didReceiveData(const Foundation::URLConnectionPtr& connection,
                        const Foundation::Data& data) override;
    void didFinishLoading(const Foundation::URLConnectionPtr& connection) override;
    void didFailWithError(const Foundation::URLConnectionPtr& connection,
                          const Foundation::ErrorPtr& error) override;

    void imageDecoderDidFinishDecodingImage(WebImageDecoder& decoder,
                                            const std::shared_ptr<UIKit::Image>& image,
                                            const Foundation::Value& userInfo) override;

private:
    // The connection ends: it is let go and the stop notification posted.
    void endConnection();
    // The body is over the limit: the connection is cancelled and the delegate told of a finish
    // without an image.
    void refuseBody();

    std::optional<Foundation::URL> m_url;
    std::weak_ptr<WebImageDownloaderDelegate> m_delegate;
    Foundation::URLConnectionPtr m_connection;
    std::shared_ptr<Foundation::Data> m_imageData = std::make_shared<Foundation::Data>();
    Foundation::Value m_userInfo;
    bool m_lowPriority = false;
    bool m_cancelled = false;
};
