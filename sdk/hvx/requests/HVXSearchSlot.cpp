#include "sdk/hvx/requests/HVXSearchSlot.h"

#include "sdk/hvx/HVXBannerView.h"
#include "sdk/hvx/HVXHosts.h"

std::shared_ptr<HVXSearchSlot> HVXSearchSlot::initWithView(const std::shared_ptr<HVXBannerView>& view)
{
    auto slot = Foundation::Object::create<HVXSearchSlot>(view ? view->bounds() : CoreGraphics::Rect{});
    slot->attachToView(view);
    return slot;
}

// The script comes over https like the ordinary one: the core-script runner takes no other
// scheme, since the script decides where every ad comes from.
std::string HVXSearchSlot::jsBuildAdURL()
{
    return HVXHosts::current().scriptOrigin + SearchScriptURLPath;
}
