#include "sdk/zorvelads/ZorvelAdOperations.h"

#include "platform/foundation/NoDestructor.h"

Foundation::ServiceSlot<ZorvelAdOperations>& ZorvelAdOperations::slot()
{
    static Foundation::NoDestructor<Foundation::ServiceSlot<ZorvelAdOperations>> slot(
        [] { return std::make_shared<ZorvelAdOperations>(); });
    return *slot;
}

std::shared_ptr<ZorvelAdOperations> ZorvelAdOperations::current()
{
    std::shared_ptr<ZorvelAdOperations> operations = slot().get();
    return operations ? operations : std::make_shared<ZorvelAdOperations>();
}
