// The interface classes the run time finds by name: nibs name the classes of their views and
// controllers, and code asks whether the device or the screen answer a selector. The
// application's launch calls registerClasses (App::registerClasses); calling it again does
// nothing.
#pragma once

namespace UIKit {

void registerClasses();

} // namespace UIKit
