// One requester's request to the image manager: who asked, for which address, with which
// options and blocks. It travels as the user info of its cache lookup and then waits with its
// download, so every requester sharing one download is answered with its own blocks.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "toolkit/images/WebImageManagerDelegate.h"
#include "toolkit/images/WebImageOptions.h"

#include <memory>

namespace WebImage {

class Request : public Foundation::Named<Request, "WebImageRequest"> {
public:
    Request(const std::shared_ptr<WebImageManagerDelegate>& delegate, Foundation::URL url,
            WebImageOptions options, WebImageSuccessBlock success, WebImageFailureBlock failure)
        : delegate(delegate), url(std::move(url)), options(options), success(std::move(success)),
          failure(std::move(failure))
    {
    }

    // Whether `requester` is the one who asked (by identity, also once it is gone).
    bool isFrom(const std::shared_ptr<WebImageManagerDelegate>& requester) const
    {
        return !delegate.owner_before(requester) && !requester.owner_before(delegate);
    }

    // The requester is not kept alive by its requests: one that went away is answered no more.
    const std::weak_ptr<WebImageManagerDelegate> delegate;
    const Foundation::URL url;
    const WebImageOptions options;
    const WebImageSuccessBlock success;
    const WebImageFailureBlock failure;
};

} // namespace WebImage
