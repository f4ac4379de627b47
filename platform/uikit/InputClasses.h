// The text inputs', alerts' and pickers' classes for the run time: text fields, text views and
// pickers a nib may create, with the properties and outlets it may set on them (their
// delegates and data sources through outlets), and alerts found by name. UIKit's
// registerClasses calls it.
#pragma once

namespace UIKit {

void registerInputClasses();

} // namespace UIKit
