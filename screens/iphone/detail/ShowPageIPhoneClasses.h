// Registers the phone show page, its full-description screen and its episode section with the
// run time (the nib outlets and the actions the nibs and the navigation-bar buttons send), and
// installs the phone's show page for the grid sections to open.
#pragma once

namespace Screens_iPhone::detail {

void registerShowPageClasses();

} // namespace Screens_iPhone::detail
