#include "platform/foundation/SharedHeap.h"

#include <malloc.h>

namespace Foundation {

void useSharedHeap()
{
    // Threads that already have an arena keep it, hence "before any thread starts".
    mallopt(M_ARENA_MAX, 1);
}

void keepFreedHeap()
{
    mallopt(M_TOP_PAD, 16 << 20);
}

} // namespace Foundation
