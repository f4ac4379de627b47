// Expands the mediation ping templates: every "@gw_…@" placeholder is replaced by its value as
// text, without percent-encoding; a placeholder whose value is absent stays as it is.
#pragma once

#include "platform/foundation/URL.h"

#include <optional>
#include <string>

class HVXMUtilities {
public:
    HVXMUtilities() = delete;

    // Replaces every occurrence (literal comparison) when a value is given.
    static void replace(const std::string& placeholder, const std::optional<std::string>& value,
                        std::string& text);
    // The expanded text, placeholders replaced in the fixed order.
    static std::string
    expandTemplate(const std::string& urlTemplate, const std::optional<std::string>& adLocationId,
                   bool adNetworkRefresh, const std::optional<std::string>& allocationId,
                   const std::optional<std::string>& adNetworkId, const std::optional<std::string>& qData,
                   const std::optional<std::string>& sessionId, const std::optional<std::string>& sequenceNum,
                   const std::optional<std::string>& exitCodes, const std::optional<std::string>& durations);
    // The expanded text as a URL; nothing when it makes none.
    static std::optional<Foundation::URL> mediationUrlFrom(
        const std::string& urlTemplate, const std::optional<std::string>& adLocationId, bool adNetworkRefresh,
        const std::optional<std::string>& allocationId, const std::optional<std::string>& adNetworkId,
        const std::optional<std::string>& qData, const std::optional<std::string>& sessionId,
        const std::optional<std::string>& sequenceNum, const std::optional<std::string>& exitCodes,
        const std::optional<std::string>& durations);
};
