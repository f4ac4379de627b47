#include "platform/foundation/ThreadChecker.h"

#include "platform/foundation/AddressSanitizer.h"
#include "platform/foundation/Thread.h"

#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <unistd.h>

#if KELMORA_ADDRESS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace Foundation::detail {

bool onMainThread()
{
    return Thread::isMainThread();
}

void failThreadCheck(const char* expectation, const CallSite& where)
{
    std::fprintf(stderr, "kelmora: thread check failed: %s called off %s (%s:%u)\n", where.function,
                 expectation, where.file, where.line);
    // The caller's place alone seldom says who called it from the wrong thread (a block released
    // on a worker, a timer on the wrong queue): the stack does.
#if KELMORA_ADDRESS_SANITIZER
    __sanitizer_print_stack_trace();
#else
    void* frames[64];
    ::backtrace_symbols_fd(frames, ::backtrace(frames, 64), STDERR_FILENO);
#endif
    std::fflush(stderr);
    std::abort();
}

} // namespace Foundation::detail
