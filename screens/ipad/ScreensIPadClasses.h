// Registers with the run time the tablet's screen classes that nibs and the run time find by
// name (the root container with its outlets and menu action, the menu button), after the
// toolkit's. The program that shows the tablet's screens calls it before it loads their nibs;
// calling it again does nothing.
#pragma once

namespace Screens_iPad {

void registerClasses();

} // namespace Screens_iPad
