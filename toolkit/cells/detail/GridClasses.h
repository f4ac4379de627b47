// Registers with the run time what the grid's row layouts name: the tiles, the spinner, the
// yellow button and the row cells as nib classes, and the sections that own a loaded row
// (their outlets are members). Toolkit::registerClasses calls it.
#pragma once

namespace Toolkit::detail {

void registerGridClasses();

} // namespace Toolkit::detail
