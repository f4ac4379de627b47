#include "libs/http/HttpClasses.h"

#include "libs/http/HttpFormDataRequest.h"
#include "libs/http/HttpRequest.h"
#include "platform/runtime/Class.h"

#include <mutex>

namespace Http {

void registerClasses()
{
    static std::once_flag once;
    // The subclass too: an object is read by key and answers selectors through its own class's
    // chain, so an unregistered subclass would read as a bare object to the agent.
    std::call_once(once, [] {
        Runtime::registerClass<HttpRequest>();
        Runtime::registerClass<HttpFormDataRequest>();
    });
}

} // namespace Http
