#include "sdk/drovane/DrovaneAgent.h"

#include <atomic>

namespace {
std::atomic<bool> s_started{false};
} // namespace

void DrovaneAgent::startWithApplicationToken(const std::string&)
{
    s_started = true;
}

bool DrovaneAgent::isStarted()
{
    return s_started;
}
