// The keys the application starts its two agents with: the analytics agent's API key and the
// performance agent's application token. They are build configuration (the CMake cache
// variables KELMORA_ANALYTICS_API_KEY and KELMORA_PERFORMANCE_TOKEN, whose defaults are this
// build's own keys), and the environment variables of the same names override them at run
// time. They are secrets: handed to the agents, never logged or stored.
//
//     DrovaneAgent::startWithApplicationToken(AgentKeys::performanceToken());
#pragma once

#include <string>

class AgentKeys {
public:
    static constexpr const char* AnalyticsApiKeyVariable = "KELMORA_ANALYTICS_API_KEY";
    static constexpr const char* PerformanceTokenVariable = "KELMORA_PERFORMANCE_TOKEN";

    static std::string analyticsApiKey();
    static std::string performanceToken();
};
