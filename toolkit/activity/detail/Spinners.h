// The tiles' spinner outlets take any spinner a layout places: the toolkit's own turning image
// (ActivityIndicatorView) or the platform's spokes (UIKit::ActivityIndicatorView). These start
// and stop whichever it is; any other view, or none, is left alone.
#pragma once

#include "platform/uikit/View.h"

#include <memory>

namespace Toolkit::detail {

void startSpinner(const std::shared_ptr<UIKit::View>& spinner);
void stopSpinner(const std::shared_ptr<UIKit::View>& spinner);

} // namespace Toolkit::detail
