#include "platform/coredata/CoreDataClasses.h"

#include "platform/coredata/ManagedObject.h"
#include "platform/runtime/Class.h"

#include <mutex>

namespace CoreData {

void registerClasses()
{
    static std::once_flag once;
    std::call_once(once, [] { Runtime::registerClass<ManagedObject>(); });
}

} // namespace CoreData
