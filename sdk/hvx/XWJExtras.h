// The own network's extras with a publisher-provided identifier, sent trimmed as "ppid".
#pragma once

#include "sdk/hvx/HVXPexoraExtras.h"

#include <optional>
#include <string>

class XWJExtras : public Foundation::Named<XWJExtras, "XWJExtras", HVXPexoraExtras> {
public:
    std::string_view extrasClassName() const override { return className(); }
    const std::optional<std::string>& publisherProvidedID() const { return m_publisherProvidedID; }
    void setPublisherProvidedID(std::optional<std::string> identifier)
    {
        m_publisherProvidedID = std::move(identifier);
    }

private:
    std::optional<std::string> m_publisherProvidedID;
};
