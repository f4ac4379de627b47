#include "sdk/drovane/DVASISupport.h"

#include "platform/foundation/NoDestructor.h"

namespace {

DVInstrumentation::RequestClassInstrumentation& httpInstrumentation()
{
    static Foundation::NoDestructor<DVInstrumentation::RequestClassInstrumentation> s_instrumentation(
        DVInstrumentation::Profile{
            .className = "HttpRequest",
            .unit = "DVASISupport",
            .installLabel = "+[DVASISupport instrumentHttp]",
            .removeLabel = "+[DVASISupport deinstrumentHttp]",
            .finishLabel = "requestFinished",
            .failureLabel = "failWithError",
            .marksRequests = true,
            .makeTracker = [](std::optional<std::string> url) -> std::shared_ptr<DVRequestTracker> {
                return std::make_shared<DVASIRequestTracker>(std::move(url));
            }});
    return *s_instrumentation;
}

} // namespace

bool DVASISupport::instrumentHttp()
{
    return httpInstrumentation().instrument();
}

bool DVASISupport::deinstrumentHttp()
{
    return httpInstrumentation().deinstrument();
}

bool DVASISupport::isHooked(const std::string& method)
{
    return httpInstrumentation().isHooked(method);
}
