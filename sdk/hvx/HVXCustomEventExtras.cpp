#include "sdk/hvx/HVXCustomEventExtras.h"

#include "sdk/hvx/support/HVXMacros.h"

void HVXCustomEventExtras::setExtras(const Foundation::Value& extras, const std::optional<std::string>& label)
{
    if (!label) {
        HVXMacros::pubLog("Must specify a label for extras.");
        return;
    }
    if (extras.isNull())
        return;
    m_extras.set(*label, extras);
}
