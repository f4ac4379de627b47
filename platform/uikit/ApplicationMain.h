// The application's main loop (UIApplicationMain): makes the delegate from its class name
// (registered with the run time, with a factory), launches the shared application with it,
// and runs the main run loop until the application terminates. Answers 0, or 1 when the
// delegate class cannot be made. The principal class is always the shared application.
#pragma once

#include <string_view>

namespace UIKit {

int applicationMain(int argc, char** argv, std::string_view principalClassName,
                    std::string_view delegateClassName);

} // namespace UIKit
