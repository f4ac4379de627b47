#include "sdk/drovane/DVCompanionSupport.h"

#include "platform/foundation/NoDestructor.h"

namespace {

DVInstrumentation::RequestClassInstrumentation& companionInstrumentation()
{
    static Foundation::NoDestructor<DVInstrumentation::RequestClassInstrumentation> s_instrumentation(
        DVInstrumentation::Profile{
            .className = "CP_HttpRequest",
            .unit = "DVCompanionSupport",
            .installLabel = "+[DVCompanionSupport instrumentCompanion]",
            .removeLabel = "+[DVCompanionSupport deinstrumentCompanion]",
            .finishLabel = "ti_requestFinished",
            .failureLabel = "ti_failWithError",
            .marksRequests = false,
            .makeTracker = [](std::optional<std::string> url) -> std::shared_ptr<DVRequestTracker> {
                return std::make_shared<DVCompanionRequestTracker>(std::move(url));
            }});
    return *s_instrumentation;
}

} // namespace

bool DVCompanionSupport::instrumentCompanion()
{
    return companionInstrumentation().instrument();
}

bool DVCompanionSupport::deinstrumentCompanion()
{
    return companionInstrumentation().deinstrument();
}

bool DVCompanionSupport::isHooked(const std::string& method)
{
    return companionInstrumentation().isHooked(method);
}
