#include "libs/http/detail/HttpMainThreadReports.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

using namespace Foundation;

namespace {
thread_local unsigned t_openSteps = 0;
thread_local bool t_mainThreadOwesWakeUp = false;
} // namespace

HttpMainThreadReports::HttpMainThreadReports()
{
    ++t_openSteps;
}

HttpMainThreadReports::~HttpMainThreadReports()
{
    --t_openSteps;
    if (t_mainThreadOwesWakeUp) {
        t_mainThreadOwesWakeUp = false;
        RunLoop::main().wakeUp();
    }
}

void HttpMainThreadReports::send(std::function<void()> work)
{
    if (Thread::isMainThread()) {
        work();
        return;
    }
    if (t_openSteps == 0) {
        Thread::performOnMain(std::move(work), false);
        return;
    }
    RunLoop::main().performWithoutWakeUp(std::move(work));
    t_mainThreadOwesWakeUp = true;
}
