#include "sdk/drovane/DVNSURLSupport.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLProtocol.h"
#include "platform/runtime/Class.h"
#include "sdk/drovane/DVDelegateProxy.h"
#include "sdk/drovane/DVLogger.h"
#include "sdk/drovane/DVMethodReplacement.h"
#include "sdk/drovane/DVURLProtocol.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>

using Foundation::URLConnection;

namespace {

constexpr const char* ConnectionClassName = "NSURLConnection";
constexpr const char* InitDelegate = "initWithRequest:delegate:";
constexpr const char* InitDelegateStart = "initWithRequest:delegate:startImmediately:";

using InitFunction = std::function<URLConnection::InitWithRequestDelegate>;
using InitStartFunction = std::function<URLConnection::InitWithRequestDelegateStartImmediately>;

struct Slots {
    std::atomic<std::shared_ptr<const InitFunction>> init;
    std::atomic<std::shared_ptr<const InitStartFunction>> initStart;
};

Slots& slots()
{
    static Foundation::NoDestructor<Slots> s_slots;
    return *s_slots;
}

// Attaches the upload-progress forwarder to a mutable request of the application.
void attachProxy(const Foundation::URLRequestPtr& request,
                 const std::shared_ptr<Foundation::URLConnectionDelegate>& delegate)
{
    if (!request || !request->isMutable() || dynamic_cast<DVURLProtocol*>(delegate.get()))
        return;
    auto proxy = std::make_shared<DVDelegateProxy>(delegate);
    Foundation::URLProtocol::setProperty(Foundation::Value(proxy), DVURLProtocol::DelegateTrackerKey,
                                         static_cast<Foundation::MutableURLRequest&>(*request));
}

Foundation::URLConnectionPtr
nsurl_initWithRequest_delegate(const Foundation::URLConnectionPtr& connection,
                               const Foundation::URLRequestPtr& request,
                               const std::shared_ptr<Foundation::URLConnectionDelegate>& delegate)
{
    auto saved = slots().init.load();
    if (saved) {
        attachProxy(request, delegate);
        return (*saved)(connection, request, delegate);
    }
    // Entered just as the wrapping was removed: the connection is still made.
    auto point =
        Runtime::hookNamed<URLConnection::InitWithRequestDelegate>(ConnectionClassName, InitDelegate);
    return point ? point->original()(connection, request, delegate) : nullptr;
}

Foundation::URLConnectionPtr nsurl_initWithRequest_delegate_startImmediately(
    const Foundation::URLConnectionPtr& connection, const Foundation::URLRequestPtr& request,
    const std::shared_ptr<Foundation::URLConnectionDelegate>& delegate, bool startImmediately)
{
    auto saved = slots().initStart.load();
    if (saved) {
        attachProxy(request, delegate);
        return (*saved)(connection, request, delegate, startImmediately);
    }
    auto point = Runtime::hookNamed<URLConnection::InitWithRequestDelegateStartImmediately>(
        ConnectionClassName, InitDelegateStart);
    return point ? point->original()(connection, request, delegate, startImmediately) : nullptr;
}

} // namespace

bool DVNSURLSupport::instrumentNSURLConnection()
{
    if (!Runtime::classNamed(ConnectionClassName)) {
        DVLog(8, "+[DVNSURLSupport instrumentNSURLConnection]",
              "NSURLConnection is not present; skipping instrumentation");
        return false;
    }
    if (!slots().init.load())
        if (auto previous = DV_replaceMethodImplementation<URLConnection::InitWithRequestDelegate>(
                ConnectionClassName, InitDelegate, &nsurl_initWithRequest_delegate))
            slots().init.store(std::make_shared<const InitFunction>(std::move(previous)));
    if (!slots().initStart.load())
        if (auto previous =
                DV_replaceMethodImplementation<URLConnection::InitWithRequestDelegateStartImmediately>(
                    ConnectionClassName, InitDelegateStart, &nsurl_initWithRequest_delegate_startImmediately))
            slots().initStart.store(std::make_shared<const InitStartFunction>(std::move(previous)));
    return true;
}

bool DVNSURLSupport::deinstrumentNSURLConnection()
{
    if (!Runtime::classNamed(ConnectionClassName)) {
        DVLog(8, "+[DVNSURLSupport deinstrumentNSURLConnection]",
              "NSURLConnection is not present; skipping instrumentation");
        return false;
    }
    if (auto saved = slots().init.load()) {
        DV_replaceMethodImplementation<URLConnection::InitWithRequestDelegate>(ConnectionClassName,
                                                                               InitDelegate, *saved);
        slots().init.store(nullptr);
    }
    if (auto saved = slots().initStart.load()) {
        DV_replaceMethodImplementation<URLConnection::InitWithRequestDelegateStartImmediately>(
            ConnectionClassName, InitDelegateStart, *saved);
        slots().initStart.store(nullptr);
    }
    return true;
}

bool DVNSURLSupport::isHooked(const char* selector)
{
    if (std::strcmp(selector, InitDelegate) == 0)
        return slots().init.load() != nullptr;
    if (std::strcmp(selector, InitDelegateStart) == 0)
        return slots().initStart.load() != nullptr;
    return false;
}
