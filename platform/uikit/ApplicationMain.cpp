#include "platform/uikit/ApplicationMain.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/runtime/Class.h"
#include "platform/uikit/Application.h"

#include <chrono>
#include <string>

namespace UIKit {

int applicationMain(int, char**, std::string_view, std::string_view delegateClassName)
{
    Foundation::checkMainThread();
    auto delegate = std::dynamic_pointer_cast<ApplicationDelegate>(Runtime::instantiate(delegateClassName));
    if (!delegate) {
        Foundation::log(
            "Unable to instantiate the UIApplication delegate instance. No class named %@ is loaded.",
            std::string(delegateClassName));
        return 1;
    }
    auto application = Application::sharedApplication();
    application->setDelegate(delegate);
    application->launch();
    while (!application->hasTerminated())
        Foundation::RunLoop::main().runUntil([&] { return application->hasTerminated(); },
                                             std::chrono::hours(1));
    return 0;
}

} // namespace UIKit
