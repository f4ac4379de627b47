#include "sdk/hvx/bridge/HVXNotification.h"

#include "sdk/hvx/support/HVXNetworkUtilities.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"
#include "platform/foundation/Value.h"

bool HVXNotification::isNotificationURL(const std::optional<Foundation::URL>& url)
{
    return url && url->scheme() && Foundation::lowercase(*url->scheme()) == "gmsg";
}

std::shared_ptr<HVXNotification>
HVXNotification::notificationFromURL(const std::optional<Foundation::URL>& url)
{
    if (!isNotificationURL(url))
        return nullptr;
    std::string path = url->path();
    if (path.size() < 2)
        return nullptr;
    return std::make_shared<HVXNotification>(path.substr(1), parametersFromQuery(url->query().value_or("")));
}

Foundation::Dictionary HVXNotification::parametersFromQuery(std::string_view query)
{
    return HVXNetworkUtilities::dictionaryFromQueryString(std::string(query), false);
}

HVXNotification::HVXNotification(std::string name, Foundation::Dictionary parameters)
    : m_name(std::move(name)), m_parameters(std::move(parameters))
{
}

std::string HVXNotification::description() const
{
    return Foundation::format("%@<%p>: name:%@ parameters:%@", std::string(className()), this, m_name,
                              Foundation::Value(m_parameters));
}
