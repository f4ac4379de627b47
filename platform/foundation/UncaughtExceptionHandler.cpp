#include "platform/foundation/UncaughtExceptionHandler.h"

#include "platform/foundation/Exception.h"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <mutex>

namespace Foundation {

namespace {

std::atomic<UncaughtExceptionHandler> s_handler{nullptr};
std::terminate_handler s_previousTerminate = nullptr;

[[noreturn]] void terminateWithHandler()
{
    if (std::exception_ptr escaped = std::current_exception()) {
        try {
            std::rethrow_exception(escaped);
        } catch (const Exception& exception) {
            if (UncaughtExceptionHandler handler = s_handler.load()) {
                handler(exception);
                std::abort();
            }
        } catch (...) {
        }
    }
    if (s_previousTerminate)
        s_previousTerminate();
    std::abort();
}

} // namespace

UncaughtExceptionHandler getUncaughtExceptionHandler()
{
    return s_handler.load();
}

void setUncaughtExceptionHandler(UncaughtExceptionHandler handler)
{
    // std::terminate is where an escaped exception ends up, on any thread.
    static std::once_flag s_installed;
    std::call_once(s_installed, [] { s_previousTerminate = std::set_terminate(terminateWithHandler); });
    s_handler.store(handler);
}

} // namespace Foundation
