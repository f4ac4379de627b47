#include "sdk/hvx/bridge/HVXNotification.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Value.h"

namespace {

const UIKit::WebViewBridge& reader()
{
    static Foundation::NoDestructor<UIKit::WebViewBridge> s_reader("HVXNotification",
                                                                   HVXNotification::bridgeForm());
    return *s_reader;
}

} // namespace

const UIKit::WebViewBridge::Form& HVXNotification::bridgeForm()
{
    static Foundation::NoDestructor<UIKit::WebViewBridge::Form> s_form(
        UIKit::WebViewBridge::Form{.schemes = {"gmsg"}, .separators = "&;"});
    return *s_form;
}

bool HVXNotification::isNotificationURL(const std::optional<Foundation::URL>& url)
{
    return reader().isCommandURL(url);
}

std::shared_ptr<HVXNotification>
HVXNotification::notificationFromURL(const std::optional<Foundation::URL>& url)
{
    if (!url)
        return nullptr;
    std::optional<UIKit::WebViewBridge::Command> command = reader().read(*url);
    if (!command)
        return nullptr;
    return std::make_shared<HVXNotification>(std::move(command->name), std::move(command->parameters));
}

Foundation::Dictionary HVXNotification::parametersFromQuery(std::string_view query)
{
    return UIKit::WebViewBridge::readQuery(query, bridgeForm()).value_or(Foundation::Dictionary());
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
