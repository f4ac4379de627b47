#include "app/AgentKeys.h"

#include <cstdlib>

namespace {

std::string setting(const char* variable, const char* buildValue)
{
    const char* configured = std::getenv(variable);
    return configured && *configured ? configured : buildValue;
}

} // namespace

std::string AgentKeys::analyticsApiKey()
{
    return setting(AnalyticsApiKeyVariable, BUILD_ANALYTICS_API_KEY);
}

std::string AgentKeys::performanceToken()
{
    return setting(PerformanceTokenVariable, BUILD_PERFORMANCE_TOKEN);
}
