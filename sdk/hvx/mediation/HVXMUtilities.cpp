#include "sdk/hvx/mediation/HVXMUtilities.h"

#include "sdk/hvx/HVXRequest.h"

void HVXMUtilities::replace(const std::string& placeholder, const std::optional<std::string>& value,
                            std::string& text)
{
    if (!value || placeholder.empty())
        return;
    size_t at = 0;
    while ((at = text.find(placeholder, at)) != std::string::npos) {
        text.replace(at, placeholder.size(), *value);
        at += value->size();
    }
}

std::string HVXMUtilities::expandTemplate(
    const std::string& urlTemplate, const std::optional<std::string>& adLocationId, bool adNetworkRefresh,
    const std::optional<std::string>& allocationId, const std::optional<std::string>& adNetworkId,
    const std::optional<std::string>& qData, const std::optional<std::string>& sessionId,
    const std::optional<std::string>& sequenceNum, const std::optional<std::string>& exitCodes,
    const std::optional<std::string>& durations)
{
    std::string text = urlTemplate;
    replace("@gw_adlocid@", adLocationId, text);
    replace("@gw_qdata@", qData, text);
    replace("@gw_sdkver@", HVXRequest::sdkVersion(), text);
    replace("@gw_sessid@", sessionId, text);
    replace("@gw_seqnum@", sequenceNum, text);
    replace("@gw_devid@", std::string(), text);
    replace("@gw_adnetrefresh@", std::string(adNetworkRefresh ? "1" : "0"), text);
    replace("@gw_adnetid@", adNetworkId, text);
    replace("@gw_allocid@", allocationId, text);
    replace("@gw_aec@", exitCodes, text);
    replace("@gw_adt@", durations, text);
    return text;
}

std::optional<Foundation::URL> HVXMUtilities::mediationUrlFrom(
    const std::string& urlTemplate, const std::optional<std::string>& adLocationId, bool adNetworkRefresh,
    const std::optional<std::string>& allocationId, const std::optional<std::string>& adNetworkId,
    const std::optional<std::string>& qData, const std::optional<std::string>& sessionId,
    const std::optional<std::string>& sequenceNum, const std::optional<std::string>& exitCodes,
    const std::optional<std::string>& durations)
{
    return Foundation::URL::fromString(expandTemplate(urlTemplate, adLocationId, adNetworkRefresh,
                                                      allocationId, adNetworkId, qData, sessionId,
                                                      sequenceNum, exitCodes, durations));
}
