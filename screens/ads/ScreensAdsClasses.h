// Registers with the run time the ad placement's classes that nibs find by name (the promotion
// popup with its nib action), after the toolkit's. The program that installs the ad placement
// calls it first; calling it again does nothing.
#pragma once

namespace Screens_Ads {

void registerClasses();

} // namespace Screens_Ads
