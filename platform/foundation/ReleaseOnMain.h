// Letting go of an object that must die on the main thread (views, controllers, requests with
// delegates) from wherever the last reference may drop: on the main thread the reference goes at
// once; elsewhere it travels to the main queue and goes there, so the object's destructor (and
// whatever it tells its delegates) always runs on the main thread.
#pragma once

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Thread.h"

#include <memory>
#include <utility>

namespace Foundation {

template <class T> void releaseOnMain(std::shared_ptr<T>&& object)
{
    if (!object)
        return;
    if (Thread::isMainThread()) {
        object.reset();
        return;
    }
    Dispatch::Queue::main().async([held = std::move(object)]() mutable { held.reset(); });
}

} // namespace Foundation
