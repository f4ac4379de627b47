// What one image download tells the object that started it, on the main thread: that the
// bytes are in, then the image they made (null when they made none), or that it failed (the
// connection's error, an error of the URL error domain whose code is the HTTP status for a
// status of 400 or above, or no error when no connection could be made). A delegate that does
// not implement the image form spares the downloader making an image at all.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/uikit/Image.h"

#include <memory>

class WebImageDownloader;

class WebImageDownloaderDelegate {
public:
    virtual ~WebImageDownloaderDelegate() = default;

    virtual void imageDownloaderDidFinish(WebImageDownloader& downloader) {}
    virtual bool implementsImageDownloaderDidFinishWithImage() const { return false; }
    virtual void imageDownloaderDidFinishWithImage(WebImageDownloader& downloader,
                                                   const std::shared_ptr<UIKit::Image>& image)
    {
    }
    virtual void imageDownloaderDidFailWithError(WebImageDownloader& downloader,
                                                 const Foundation::ErrorPtr& error)
    {
    }
};
