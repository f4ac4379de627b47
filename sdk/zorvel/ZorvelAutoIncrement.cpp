#include "sdk/zorvel/ZorvelAutoIncrement.h"

#include "platform/foundation/NoDestructor.h"

ZorvelAutoIncrement& ZorvelAutoIncrement::instance()
{
    // Never destroyed: the session queue may still number an event while the process exits.
    static Foundation::NoDestructor<ZorvelAutoIncrement> s_instance;
    return *s_instance;
}

int64_t ZorvelAutoIncrement::nextCountFor(int32_t kind)
{
    std::lock_guard lock(m_mutex);
    return ++m_counters[kind];
}

void ZorvelAutoIncrement::resetAll()
{
    std::lock_guard lock(m_mutex);
    m_counters.clear();
}
