// What a popover controller tells its delegate: it asks before a touch outside dismisses the
// popover (absent: yes) and tells when such a touch has dismissed it, after the fade-out.
// Dismissals the caller asks for are not told.
#pragma once

#include <memory>

class APPopoverController;

class APPopoverControllerDelegate {
public:
    virtual ~APPopoverControllerDelegate() = default;
    virtual bool popoverControllerShouldDismissPopover(const std::shared_ptr<APPopoverController>& controller)
    {
        return true;
    }
    virtual void popoverControllerDidDismissPopover(const std::shared_ptr<APPopoverController>& controller) {}
};
