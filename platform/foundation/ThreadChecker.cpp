#include "platform/foundation/ThreadChecker.h"

#include "platform/foundation/Thread.h"

#include <cstdio>
#include <cstdlib>

namespace Foundation::detail {

bool onMainThread()
{
    return Thread::isMainThread();
}

void failThreadCheck(const char* expectation, const CallSite& where)
{
    std::fprintf(stderr, "kelmora: thread check failed: %s called off %s (%s:%u)\n", where.function,
                 expectation, where.file, where.line);
    std::fflush(stderr);
    std::abort();
}

} // namespace Foundation::detail
