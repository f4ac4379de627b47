// Registers with the run time the toolkit's classes that are found by name: the views nibs
// make (the drawn progress bar, the empty-result tables, the phone's playback bar, the grid's
// tiles, spinner, yellow button and row cells, the download queue's row), the base view
// controller with the back action nibs bind to its screens' buttons, and the grid sections
// whose outlets receive loaded rows. It registers the platform's interface classes first, and
// installs the playback host that presents the movie player from the key window's root
// controller. The program that shows the toolkit's screens calls it before it loads a nib;
// calling it again does nothing.
#pragma once

namespace Toolkit {

void registerClasses();

} // namespace Toolkit
