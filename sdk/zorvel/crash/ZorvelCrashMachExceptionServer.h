// Catches the process's hardware exceptions (bad access, bad instruction, arithmetic,
// breakpoint) of the whole process or of one thread, and hands each to a callback that runs on a
// server thread of its own while the faulting thread waits. It takes the place of the handlers
// installed before it; a registration catches one exception only: those handlers are put back
// before the callback runs, and an exception the callback does not handle is forwarded to them.
// Deregistering puts them back as well and stops the server thread.
//
// Exceptions are signals here: bad access is SIGSEGV or SIGBUS, bad instruction SIGILL,
// arithmetic SIGFPE, breakpoint SIGTRAP. Only one server is registered at a time in a process.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sys/types.h>

// Exception types and the mask of those the server catches.
enum ZorvelCrashExceptionType : int {
    ZorvelCrashExceptionBadAccess = 1,
    ZorvelCrashExceptionBadInstruction = 2,
    ZorvelCrashExceptionArithmetic = 3,
    ZorvelCrashExceptionBreakpoint = 6,
};
inline constexpr int ZorvelCrashExceptionMask =
    (1 << ZorvelCrashExceptionBadAccess) | (1 << ZorvelCrashExceptionBadInstruction) |
    (1 << ZorvelCrashExceptionArithmetic) | (1 << ZorvelCrashExceptionBreakpoint);

// Called on the server thread with the process, the faulting thread, the exception type and its
// codes (the signal's si_code and fault address); non-zero when it handled the exception, and the
// faulting thread then goes on where it stopped.
using ZorvelCrashExceptionCallback = int (*)(pid_t task, pid_t thread, int exceptionType,
                                             const int64_t* codes, size_t codeCount, void* context);

class ZorvelCrashMachExceptionServer
    : public Foundation::Named<ZorvelCrashMachExceptionServer, "ZorvelCrashMachExceptionServer"> {
public:
    ZorvelCrashMachExceptionServer();
    ~ZorvelCrashMachExceptionServer() override;

    // `thread` 0 catches every thread's exceptions. Registering twice raises
    // "Register called twice!".
    bool registerHandlerForTask(pid_t task, pid_t thread, ZorvelCrashExceptionCallback callback,
                                void* context, Foundation::ErrorPtr* error);
    // Raises "No handler registered!" without a registration.
    bool deregisterHandlerAndReturnError(Foundation::ErrorPtr* error);

    struct ServerContext;

private:
    std::unique_ptr<ServerContext> m_serverContext;
};
