// Makes the web view usable from nibs (UIKit's registerClasses calls it): the class, its
// scalesPageToFit property and its delegate outlet.
#pragma once

namespace UIKit::detail {

void registerWebViewClasses();

} // namespace UIKit::detail
