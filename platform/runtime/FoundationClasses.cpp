#include "platform/runtime/FoundationClasses.h"

#include "platform/foundation/JSONSerialization.h"
#include "platform/runtime/Class.h"

namespace Runtime {

void registerFoundationClasses()
{
    registerClass<Foundation::JSONSerialization>();
}

} // namespace Runtime
