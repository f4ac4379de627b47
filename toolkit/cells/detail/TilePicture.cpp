#include "toolkit/cells/detail/TilePicture.h"

#include "app/SettingsManager.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Image.h"
#include "toolkit/activity/detail/Spinners.h"
#include "toolkit/images/RemoteImage.h"
#include "toolkit/images/WebImageManager.h"

namespace Toolkit::detail {

void loadTilePicture(const std::shared_ptr<UIKit::ImageView>& imageView,
                     const std::shared_ptr<UIKit::View>& spinner, std::string_view address,
                     const std::string& standInImageName)
{
    std::weak_ptr<UIKit::ImageView> weakImageView = imageView;
    std::weak_ptr<UIKit::View> weakSpinner = spinner;
    auto showStandIn = [weakImageView, weakSpinner, standInImageName] {
        if (auto view = weakImageView.lock())
            view->setImage(UIKit::Image::imageNamed(standInImageName));
        stopSpinner(weakSpinner.lock());
    };
    std::optional<Foundation::URL> url = SettingsManager::URLForAddress(address);
    if (!url) {
        // A load the view started for its earlier object must not land after this.
        RemoteImage::cancelCurrentImageLoad(imageView);
        showStandIn();
        return;
    }
    startSpinner(spinner);
    RemoteImage::setImageWithURL(
        imageView, url, nullptr,
        [weakSpinner](const std::shared_ptr<UIKit::Image>&) { stopSpinner(weakSpinner.lock()); },
        [showStandIn](const Foundation::ErrorPtr&) { showStandIn(); });
}

bool requestPicture(const std::shared_ptr<WebImageManagerDelegate>& requester, std::string_view address)
{
    auto manager = WebImageManager::sharedManager();
    manager->cancelForDelegate(requester);
    std::optional<Foundation::URL> url = SettingsManager::URLForAddress(address);
    if (url)
        manager->downloadWithURL(url, requester);
    return url.has_value();
}

bool isTablet()
{
    return UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Pad;
}

} // namespace Toolkit::detail
