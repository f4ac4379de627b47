// Registers with the run time what the grid's row layouts name: the tiles, the spinner, the
// yellow button and the row cells as nib classes with their outlets, and the sections with
// the outlets that receive a loaded row. Toolkit::registerClasses calls it.
#pragma once

namespace Toolkit::detail {

void registerGridClasses();

} // namespace Toolkit::detail
