#include "sdk/hvx/bridge/detail/HVXActionRouter.h"
#include "sdk/hvx/bridge/HVXNotification.h"

const Foundation::Dictionary& HVXGMSGArguments::parameters() const
{
    static const Foundation::Dictionary none;
    return note ? note->parameters() : none;
}

void HVXActionRouter::addSelector(std::string selector, Operation operation, const std::string& name)
{
    std::lock_guard lock(m_lock);
    m_actions[name].push_back({std::move(selector), std::move(operation)});
}

size_t HVXActionRouter::postNotificationName(const std::string& name, const HVXGMSGArguments& arguments)
{
    std::vector<Entry> entries;
    {
        std::lock_guard lock(m_lock);
        auto found = m_actions.find(name);
        if (found == m_actions.end())
            return 0;
        entries = found->second;
    }
    for (const Entry& entry : entries)
        entry.operation(arguments);
    return entries.size();
}

std::map<std::string, std::vector<std::string>> HVXActionRouter::cachedActions() const
{
    std::lock_guard lock(m_lock);
    std::map<std::string, std::vector<std::string>> actions;
    for (const auto& [name, entries] : m_actions)
        for (const Entry& entry : entries)
            actions[name].push_back(entry.selector);
    return actions;
}
