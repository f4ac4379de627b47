// Showing a downloaded image in an image view (the category RemoteImage of image views; static
// members taking the view): the view shows the placeholder at once (none clears it), then the
// image of the address when the image manager has it, and a failure leaves the placeholder.
// Each call first cancels the view's earlier requests, so a reused cell never ends up with the
// image of the address it showed before; a download shared with another view goes on for it.
//
//     RemoteImage::setImageWithURL(posterView, url, nullptr,
//         [spinner](const std::shared_ptr<UIKit::Image>&) { spinner->stopAnimating(); },
//         [](const Foundation::ErrorPtr&) {});
//
// The blocks run on the main thread after the view shows the image. A nil address shows the
// placeholder and starts nothing. An address given as text (a catalogue's field) that makes no
// address shows the placeholder and runs the failure block at once (a "bad URL" error), so a
// caller that waits with a spinner always hears how its picture ended. Main thread only.
#pragma once

#include "platform/foundation/URL.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "toolkit/images/WebImageManagerDelegate.h"
#include "toolkit/images/WebImageOptions.h"

#include <memory>
#include <optional>
#include <string_view>

class RemoteImage {
public:
    using URL = std::optional<Foundation::URL>;
    using ImageView = std::shared_ptr<UIKit::ImageView>;
    using ImagePtr = std::shared_ptr<UIKit::Image>;

    static void setImageWithURL(const ImageView& view, const URL& url, const ImagePtr& placeholder,
                                WebImageOptions options, WebImageSuccessBlock success,
                                WebImageFailureBlock failure);
    static void setImageWithURL(const ImageView& view, const URL& url, const ImagePtr& placeholder,
                                WebImageOptions options);
    static void setImageWithURL(const ImageView& view, const URL& url);
    static void setImageWithURL(const ImageView& view, const URL& url, const ImagePtr& placeholder);
    static void setImageWithURL(const ImageView& view, const URL& url, WebImageSuccessBlock success,
                                WebImageFailureBlock failure);
    static void setImageWithURL(const ImageView& view, const URL& url, const ImagePtr& placeholder,
                                WebImageSuccessBlock success, WebImageFailureBlock failure);
    static void setImageWithURL(const ImageView& view, std::string_view address, const ImagePtr& placeholder,
                                WebImageSuccessBlock success, WebImageFailureBlock failure);
    static void cancelCurrentImageLoad(const ImageView& view);

    // The view as the image manager's requester (made on first use, living with the view): it
    // shows the image it is given.
    static std::shared_ptr<WebImageManagerDelegate> requesterForView(const ImageView& view);
};
