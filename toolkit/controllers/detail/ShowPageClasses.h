// Registers with the run time what the show pages' and the lists' layouts name: the show
// header controller, the season selector button, the tab-strip container and
// the check-mark list cell. Toolkit::registerClasses calls it.
#pragma once

namespace Toolkit::detail {

void registerShowPageClasses();

} // namespace Toolkit::detail
