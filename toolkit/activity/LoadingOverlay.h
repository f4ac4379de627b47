// How the catalogue and table screens show and hide their loading overlay: shown, the spinner
// turns first and the overlay fades in (linear, over the given time); hidden, the overlay goes
// at once and the spinner stops.
//
//     LoadingOverlay::fade(loadingView(), spinner(), show, 0.25);
//
// Main thread only.
#pragma once

#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/View.h"

#include <memory>

namespace LoadingOverlay {

void fade(const std::weak_ptr<UIKit::View>& overlay,
          const std::shared_ptr<UIKit::ActivityIndicatorView>& spinner, bool show, double fadeInDuration);

} // namespace LoadingOverlay
