#include "libs/http/HttpClasses.h"

#include "libs/http/HttpRequest.h"
#include "platform/runtime/Class.h"

#include <mutex>

namespace Http {

void registerClasses()
{
    static std::once_flag once;
    std::call_once(once, [] { Runtime::registerClass<HttpRequest>(); });
}

} // namespace Http
