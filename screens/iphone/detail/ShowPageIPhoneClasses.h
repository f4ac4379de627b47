// Registers the phone show page, its full-description screen and its episode section with the
// run time: the classes the grid sections and the page make by name, the nib outlets and the
// actions the nibs and the navigation-bar buttons send.
#pragma once

namespace Screens_iPhone::detail {

void registerShowPageClasses();

} // namespace Screens_iPhone::detail
