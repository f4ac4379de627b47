// The performance agent's process-wide state: the single engine, whether it was started, test
// mode, the application-identity overrides and the application-information cache, and the
// harvest timers made (so tests can tell that only one is ever live). Internal to the agent.
#pragma once

#include "platform/foundation/Timer.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class DrovaneAgentInternal;

namespace Drovane::detail {

struct AgentProcessState {
    std::recursive_mutex mutex;
    std::shared_ptr<DrovaneAgentInternal> instance;
    bool started = false;
    bool testMode = false;
    bool instrumented = false;
    std::optional<std::string> nameOverride;
    std::optional<std::string> versionOverride;
    std::optional<std::string> bundleIdOverride;
    std::optional<std::string> displayName;
    std::optional<std::string> shortVersion;
    std::optional<std::string> bundleIdentifier;
    std::vector<std::weak_ptr<Foundation::Timer>> harvestTimers;
};

AgentProcessState& agentProcessState();

} // namespace Drovane::detail
