// One event rule a served frame carries: the name of an ad event and the action strings run, in
// order, when that event occurs. Served rules are read, never changed: a firing that needs more
// actions builds its own list.
#pragma once

#include "platform/foundation/Object.h"

#include <optional>
#include <string>
#include <vector>

class ZorvelAdCallback : public Foundation::Named<ZorvelAdCallback, "ZorvelAdCallback"> {
public:
    const std::optional<std::string>& event() const { return m_event; }
    void setEvent(std::optional<std::string> event) { m_event = std::move(event); }
    const std::optional<std::vector<std::string>>& actions() const { return m_actions; }
    void setActions(std::optional<std::vector<std::string>> actions) { m_actions = std::move(actions); }

    // "Ad Callbacks:             Event=%@             Actions=%@".
    std::string description() const override;

private:
    std::optional<std::string> m_event;
    std::optional<std::vector<std::string>> m_actions;
};
