// What the image manager tells a requester, on the main thread, every method optional: the
// image it asked for (from memory, from the disk cache or downloaded), or the failure (the
// connection's error, an error with the HTTP status as its code, an error for an address that
// is not fetched, or no error when the bytes made no image). Each pair comes as a short form
// and a form that names the address.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/Image.h"

#include <memory>

class WebImageManager;

class WebImageManagerDelegate {
public:
    virtual ~WebImageManagerDelegate() = default;

    virtual void webImageManagerDidFinishWithImage(WebImageManager& manager,
                                                   const std::shared_ptr<UIKit::Image>& image)
    {
    }
    virtual void webImageManagerDidFinishWithImageForURL(WebImageManager& manager,
                                                         const std::shared_ptr<UIKit::Image>& image,
                                                         const Foundation::URL& url)
    {
    }
    virtual void webImageManagerDidFailWithError(WebImageManager& manager, const Foundation::ErrorPtr& error)
    {
    }
    virtual void webImageManagerDidFailWithErrorForURL(WebImageManager& manager,
                                                       const Foundation::ErrorPtr& error,
                                                       const Foundation::URL& url)
    {
    }
};
