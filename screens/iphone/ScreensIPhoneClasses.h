// Registers with the run time the phone's screen classes that nibs and the run time find by
// name (each screen with its nib actions, through the class's own registerNibBindings), after the
// toolkit's. The program that shows the phone's screens calls it before it loads their nibs;
// calling it again does nothing.
#pragma once

namespace Screens_iPhone {

void registerClasses();

} // namespace Screens_iPhone
