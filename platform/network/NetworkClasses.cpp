#include "platform/network/NetworkClasses.h"

#include "platform/network/CachedURLResponse.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLCache.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLProtocol.h"
#include "platform/network/URLRequest.h"
#include "platform/network/URLResponse.h"
#include "platform/runtime/Class.h"

#include <mutex>

namespace Network {

void registerClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using namespace Foundation;
        Runtime::registerClass<URLRequest>();
        Runtime::registerClass<MutableURLRequest>();
        Runtime::registerClass<URLResponse>();
        Runtime::registerClass<HTTPURLResponse>();
        Runtime::registerClass<CachedURLResponse>();
        Runtime::registerClass<URLCache>();
        Runtime::registerClass<URLProtocol>();
        Runtime::registerClass<URLConnection>(
            {.selectors = {"initWithRequest:delegate:", "initWithRequest:delegate:startImmediately:", "start",
                           "cancel", "scheduleInRunLoop:forMode:", "unscheduleFromRunLoop:forMode:",
                           "setDelegateQueue:", "originalRequest", "currentRequest"}});
    });
}

} // namespace Network
