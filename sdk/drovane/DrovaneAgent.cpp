#include "sdk/drovane/DrovaneAgent.h"

#include "platform/foundation/NoDestructor.h"
#include "sdk/drovane/DVLogger.h"
#include "sdk/drovane/DrovaneAgentInternal.h"

#include <mutex>

namespace {

struct PublicAgentSettings {
    std::mutex mutex;
    std::string collectorHost = DrovaneAgent::DefaultCollectorHost;
};

PublicAgentSettings& publicAgentSettings()
{
    static Foundation::NoDestructor<PublicAgentSettings> s_settings;
    return *s_settings;
}

} // namespace

void DrovaneAgent::startWithApplicationToken(const std::string& applicationToken)
{
    startWithApplicationToken(applicationToken, defaultCollectorHost(), true);
}

void DrovaneAgent::startWithApplicationToken(const std::string& applicationToken, bool withoutSecurity)
{
    startWithApplicationToken(applicationToken, defaultCollectorHost(), !withoutSecurity);
}

void DrovaneAgent::startWithApplicationToken(const std::string& applicationToken,
                                             const std::string& collectorAddress, bool withSSL)
{
    DrovaneAgentInternal::startWithApplicationToken(applicationToken, collectorAddress, withSSL);
}

void DrovaneAgent::setDeviceLocation(const CoreLocation::Location& location)
{
    auto agent = DrovaneAgentInternal::sharedInstance();
    if (!agent) {
        DVLog(2, "+[DrovaneAgent setDeviceLocation:]",
              "Drovane Agent has not been started, cannot set device location");
        return;
    }
    if (!agent->enabled()) {
        DVLog(2, "+[DrovaneAgent setDeviceLocation:]",
              "Drovane Agent is disabled, cannot set device location");
        return;
    }
    agent->setDeviceLocation(location);
}

bool DrovaneAgent::isStarted()
{
    return DrovaneAgentInternal::sharedInstance() != nullptr;
}

void DrovaneAgent::setDefaultCollectorHost(std::string host)
{
    std::lock_guard lock(publicAgentSettings().mutex);
    publicAgentSettings().collectorHost = std::move(host);
}

std::string DrovaneAgent::defaultCollectorHost()
{
    std::lock_guard lock(publicAgentSettings().mutex);
    return publicAgentSettings().collectorHost;
}
