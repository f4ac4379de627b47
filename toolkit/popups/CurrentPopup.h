// The one popup of a class that is up: the class holds it strongly from its show until it has
// closed, so a popup nobody else keeps lives through its fade-out and goes with its removal.
// The popups laid over a whole screen (the tablet's web page popup, the promotion popup) keep
// theirs in one; the popup class answers hidePopup(bool animated).
//
//     CurrentPopup<AdsPopupVC>::layOver(popup, host);     // replaces the one up
//     CurrentPopup<AdsPopupVC>::fadeOutAndClose(*popup, 0.3, true);
//
// Main thread.
#pragma once

#include "platform/foundation/NoDestructor.h"
#include "toolkit/categories/UIViewPSSizes.h"
#include "toolkit/popups/PopupFade.h"

#include <memory>

template <class Popup> class CurrentPopup {
public:
    // The popup that is up, if any.
    static std::shared_ptr<Popup> get() { return held(); }
    // Hides the popup that is up at once, makes this one the one up and lays its view over the
    // host's view (when there is a host) at the host's size; its origin stays as loaded.
    static void layOver(const std::shared_ptr<Popup>& popup, const std::shared_ptr<UIKit::View>& host)
    {
        hide();
        held() = popup;
        if (!host)
            return;
        auto view = popup->view();
        host->addSubview(view);
        UIViewPSSizes::setWidth(*view, float(host->bounds().size.width));
        UIViewPSSizes::setHeight(*view, float(host->bounds().size.height));
    }
    // The popup that is up, hidden at once; nothing when none is.
    static void hide()
    {
        if (auto popup = held())
            popup->hidePopup(false);
    }
    // Fades the popup's view out over the duration (or at once), then takes it out of its
    // superview and lets the popup go when it is the one up.
    static void fadeOutAndClose(Popup& popup, double duration, bool animated)
    {
        PopupFade::fadeOut(popup.view(), duration, animated, [keep = popup.template self<Popup>()] {
            keep->view()->removeFromSuperview();
            if (held() == keep)
                held().reset();
        });
    }

private:
    static std::shared_ptr<Popup>& held()
    {
        static Foundation::NoDestructor<std::shared_ptr<Popup>> s_popup;
        return *s_popup;
    }
};
