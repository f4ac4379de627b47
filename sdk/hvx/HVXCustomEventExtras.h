// Extras for custom events, by the label of the custom event they are for.
#pragma once

#include "platform/foundation/Value.h"
#include "sdk/hvx/HVXAdNetworkExtras.h"

#include <optional>
#include <string>

class HVXCustomEventExtras : public Foundation::Named<HVXCustomEventExtras, "HVXCustomEventExtras">,
                             public HVXAdNetworkExtras {
public:
    std::string_view extrasClassName() const override { return className(); }
    // A missing label logs "Must specify a label for extras." and stores nothing.
    void setExtras(const Foundation::Value& extras, const std::optional<std::string>& label);
    Foundation::Value extrasForLabel(const std::string& label) const { return m_extras[label]; }
    void removeAllExtras() { m_extras.clear(); }
    const Foundation::Dictionary& allExtras() const { return m_extras; }

private:
    Foundation::Dictionary m_extras;
};
