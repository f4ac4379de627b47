// The blocks an application passes to a unit's load call: the success and click handlers get the
// unit, the failure handler the unit and the error. Each may be empty and is then skipped; a unit
// calls its own handler before the matching TambletAdsDelegate method.
#pragma once

#include "platform/foundation/Error.h"

#include <functional>
#include <memory>

template <class Unit> using TambletSuccessHandler = std::function<void(const std::shared_ptr<Unit>& unit)>;
template <class Unit>
using TambletFailureHandler =
    std::function<void(const std::shared_ptr<Unit>& unit, const Foundation::ErrorPtr& error)>;
template <class Unit> using TambletClickHandler = TambletSuccessHandler<Unit>;
