#include "toolkit/images/RemoteImage.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/Value.h"
#include "toolkit/images/WebImageManager.h"

namespace {

// The image view's side of its requests; it goes when the view goes, and the manager, which
// holds requesters weakly, then answers it no more.
class ImageViewRequester : public Foundation::Named<ImageViewRequester, "ImageViewRequester">,
                           public WebImageManagerDelegate {
public:
    explicit ImageViewRequester(const std::shared_ptr<UIKit::ImageView>& view) : m_view(view) {}

    void webImageManagerDidFinishWithImage(WebImageManager&,
                                           const std::shared_ptr<UIKit::Image>& image) override
    {
        if (auto view = m_view.lock())
            view->setImage(image);
    }

private:
    std::weak_ptr<UIKit::ImageView> m_view;
};

const char s_requesterKey = 0;

// The view's earlier requests are cancelled and the placeholder shown; its requester is answered.
std::shared_ptr<WebImageManagerDelegate> startOver(const RemoteImage::ImageView& view,
                                                   const RemoteImage::ImagePtr& placeholder)
{
    auto requester = RemoteImage::requesterForView(view);
    WebImageManager::sharedManager()->cancelForDelegate(requester);
    view->setImage(placeholder);
    return requester;
}

} // namespace

std::shared_ptr<WebImageManagerDelegate> RemoteImage::requesterForView(const ImageView& view)
{
    if (!view)
        return nullptr;
    auto requester = view->associatedValue(&s_requesterKey).objectAs<ImageViewRequester>();
    if (!requester) {
        requester = std::make_shared<ImageViewRequester>(view);
        view->setAssociatedValue(&s_requesterKey, Foundation::Value(requester));
    }
    return requester;
}

void RemoteImage::setImageWithURL(const ImageView& view, const URL& url, const ImagePtr& placeholder,
                                  WebImageOptions options, WebImageSuccessBlock success,
                                  WebImageFailureBlock failure)
{
    Foundation::checkMainThread();
    if (!view)
        return;
    auto requester = startOver(view, placeholder);
    if (url)
        WebImageManager::sharedManager()->downloadWithURL(url, requester, options, std::move(success),
                                                          std::move(failure));
}

void RemoteImage::setImageWithURL(const ImageView& view, const URL& url, const ImagePtr& placeholder,
                                  WebImageOptions options)
{
    setImageWithURL(view, url, placeholder, options, nullptr, nullptr);
}

void RemoteImage::setImageWithURL(const ImageView& view, const URL& url)
{
    setImageWithURL(view, url, nullptr, 0, nullptr, nullptr);
}

void RemoteImage::setImageWithURL(const ImageView& view, const URL& url, const ImagePtr& placeholder)
{
    setImageWithURL(view, url, placeholder, 0, nullptr, nullptr);
}

void RemoteImage::setImageWithURL(const ImageView& view, const URL& url, WebImageSuccessBlock success,
                                  WebImageFailureBlock failure)
{
    setImageWithURL(view, url, nullptr, 0, std::move(success), std::move(failure));
}

void RemoteImage::setImageWithURL(const ImageView& view, const URL& url, const ImagePtr& placeholder,
                                  WebImageSuccessBlock success, WebImageFailureBlock failure)
{
    setImageWithURL(view, url, placeholder, 0, std::move(success), std::move(failure));
}

void RemoteImage::setImageWithURL(const ImageView& view, std::string_view address,
                                  const ImagePtr& placeholder, WebImageSuccessBlock success,
                                  WebImageFailureBlock failure)
{
    Foundation::checkMainThread();
    if (!view)
        return;
    auto requester = startOver(view, placeholder);
    WebImageManager::sharedManager()->downloadWithURL(address, requester, 0, std::move(success),
                                                      std::move(failure));
}

void RemoteImage::cancelCurrentImageLoad(const ImageView& view)
{
    Foundation::checkMainThread();
    if (view)
        WebImageManager::sharedManager()->cancelForDelegate(requesterForView(view));
}
