#include "libs/datastack/DataStackState.h"

#include "platform/foundation/NoDestructor.h"

namespace DS {

StackState& state()
{
    // Never destroyed: saves still finishing on other threads at exit may read it.
    static Foundation::NoDestructor<StackState> s_state;
    return *s_state;
}

Context currentDefaultContext()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.defaultContext;
}

Context currentRootSavingContext()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.rootSavingContext;
}

} // namespace DS
