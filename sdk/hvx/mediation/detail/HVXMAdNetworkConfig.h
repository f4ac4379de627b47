// One entry of a mediation response's "ad_networks": the network's id, its credentials
// ("data"), the own network's "extras" and prepared "ad", the allocation id, the entry's own
// impression ping templates and the candidate adapter class names, with the adapter class
// chosen from them while the entry is read (the first registered class that answers the
// current adapter API and conforms to the adapter protocol).
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

class HVXMAdNetworkConfig : public Foundation::Named<HVXMAdNetworkConfig, "HVXMAdNetworkConfig"> {
public:
    // Nothing, with error 7 in `error`, when the entry has no usable "id". An entry without a
    // usable adapter, or naming adapters of the old API, is returned with error 8 in `error`.
    static std::shared_ptr<HVXMAdNetworkConfig> create(const Foundation::Dictionary& dictionary,
                                                       Foundation::ErrorPtr* error = nullptr);

    const std::string& networkID() const { return m_networkID; }
    const std::optional<Foundation::Dictionary>& credentials() const { return m_credentials; }
    const std::optional<Foundation::Dictionary>& extras() const { return m_extras; }
    const std::optional<Foundation::Dictionary>& ad() const { return m_ad; }
    // Stored as the server sent it, whatever its type; null when absent.
    const Foundation::Value& allocationID() const { return m_allocationID; }
    const std::optional<Foundation::Array>& impressionURLs() const { return m_impressionURLs; }
    const std::optional<Foundation::Array>& adapterList() const { return m_adapterList; }
    // The chosen adapter class's name; nothing when no usable adapter was found.
    const std::optional<std::string>& adapterClass() const { return m_adapterClass; }
    // credentials "pubid".
    std::optional<std::string> publisherID() const;

    std::string description() const override;

private:
    std::string m_networkID;
    std::optional<Foundation::Dictionary> m_credentials;
    std::optional<Foundation::Dictionary> m_extras;
    std::optional<Foundation::Dictionary> m_ad;
    Foundation::Value m_allocationID;
    std::optional<Foundation::Array> m_impressionURLs;
    std::optional<Foundation::Array> m_adapterList;
    std::optional<std::string> m_adapterClass;
};
