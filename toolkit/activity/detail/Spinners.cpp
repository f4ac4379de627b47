#include "toolkit/activity/detail/Spinners.h"

#include "platform/uikit/ActivityIndicatorView.h"
#include "toolkit/activity/ActivityIndicatorView.h"

namespace Toolkit::detail {

void startSpinner(const std::shared_ptr<UIKit::View>& spinner)
{
    if (auto own = std::dynamic_pointer_cast<::ActivityIndicatorView>(spinner))
        own->startAnimating();
    else if (auto platform = std::dynamic_pointer_cast<UIKit::ActivityIndicatorView>(spinner))
        platform->startAnimating();
}

void stopSpinner(const std::shared_ptr<UIKit::View>& spinner)
{
    if (auto own = std::dynamic_pointer_cast<::ActivityIndicatorView>(spinner))
        own->stopAnimating();
    else if (auto platform = std::dynamic_pointer_cast<UIKit::ActivityIndicatorView>(spinner))
        platform->stopAnimating();
}

} // namespace Toolkit::detail
