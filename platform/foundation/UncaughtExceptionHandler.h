// The process's handler of an uncaught Foundation::Exception (the platform's uncaught-exception
// handler): when such an exception escapes a thread's outermost function, the handler runs with
// it and then the process aborts. A crash reporter records the exception there, so the abort's
// report carries it. Anything else that escapes ends the process as before.
#pragma once

namespace Foundation {

class Exception;

using UncaughtExceptionHandler = void (*)(const Exception& exception);

UncaughtExceptionHandler getUncaughtExceptionHandler();
// Null removes the handler.
void setUncaughtExceptionHandler(UncaughtExceptionHandler handler);

} // namespace Foundation
