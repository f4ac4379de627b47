// Makes the web view usable from nibs: the class, its scalesPageToFit property and its
// delegate outlet. Whoever loads nibs with web views calls it once before (the toolkit's
// registerClasses does); calling it again does nothing.
#pragma once

namespace UIKit {

void registerWebViewClasses();

} // namespace UIKit
