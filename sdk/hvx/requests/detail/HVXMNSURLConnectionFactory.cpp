#include "sdk/hvx/requests/detail/HVXMNSURLConnectionFactory.h"

#include "platform/foundation/NoDestructor.h"

#include <mutex>

namespace {

struct SharedFactory {
    std::mutex mutex;
    std::shared_ptr<HVXMConnectionFactory> factory;
};

SharedFactory& sharedFactoryState()
{
    static Foundation::NoDestructor<SharedFactory> state;
    return state.get();
}

} // namespace

std::shared_ptr<HVXMConnectionFactory> HVXMNSURLConnectionFactory::sharedFactory()
{
    SharedFactory& state = sharedFactoryState();
    std::lock_guard lock(state.mutex);
    if (!state.factory)
        state.factory = std::make_shared<HVXMNSURLConnectionFactory>();
    return state.factory;
}

void HVXMNSURLConnectionFactory::setSharedFactory(std::shared_ptr<HVXMConnectionFactory> factory)
{
    SharedFactory& state = sharedFactoryState();
    std::lock_guard lock(state.mutex);
    state.factory = std::move(factory);
}

Foundation::URLConnectionPtr HVXMNSURLConnectionFactory::connectionWithRequest(
    const Foundation::URLRequestPtr& request,
    const std::shared_ptr<Foundation::URLConnectionDelegate>& delegate)
{
    return Foundation::URLConnection::connectionWithRequest(request, delegate);
}

Foundation::URLConnectionPtr HVXMNSURLConnectionFactory::newConnectionWithRequest(
    const Foundation::URLRequestPtr& request,
    const std::shared_ptr<Foundation::URLConnectionDelegate>& delegate, bool startImmediately)
{
    return Foundation::URLConnection::create(request, delegate, startImmediately);
}
