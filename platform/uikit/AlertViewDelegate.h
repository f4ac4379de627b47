// What an alert tells its delegate (UIAlertViewDelegate): the button the user tapped, the
// alert about to appear and having appeared, and the alert about to go and gone with the index
// of the button that sent it away. Every method is optional and does nothing by default.
#pragma once

namespace UIKit {

class AlertView;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;

    // alertView:clickedButtonAtIndex:
    virtual void alertViewClickedButtonAtIndex(AlertView& alertView, int buttonIndex) {}
    virtual void willPresentAlertView(AlertView& alertView) {}
    virtual void didPresentAlertView(AlertView& alertView) {}
    // alertView:willDismissWithButtonIndex:
    virtual void alertViewWillDismissWithButtonIndex(AlertView& alertView, int buttonIndex) {}
    // alertView:didDismissWithButtonIndex:
    virtual void alertViewDidDismissWithButtonIndex(AlertView& alertView, int buttonIndex) {}
};

} // namespace UIKit
