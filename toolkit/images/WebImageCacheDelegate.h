// What the image cache answers an asynchronous lookup (queryDiskCacheForKey), on the main
// thread: the image found in memory or on disk, or that there is none. The user info given
// with the lookup comes back unchanged.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/uikit/Image.h"

#include <memory>
#include <string>

class WebImageCache;

class WebImageCacheDelegate {
public:
    virtual ~WebImageCacheDelegate() = default;

    virtual void imageCacheDidFindImage(WebImageCache& cache, const std::shared_ptr<UIKit::Image>& image,
                                        const std::string& key, const Foundation::Value& userInfo)
    {
    }
    virtual void imageCacheDidNotFindImageForKey(WebImageCache& cache, const std::string& key,
                                                 const Foundation::Value& userInfo)
    {
    }
};
