// Who hears what the user does with the server-alert banner (AlertsView): the catalogue
// screens, which slide the banner out and open the alert's link. Both methods are optional;
// one a delegate does not implement does nothing.
#pragma once

#include <string>

class AlertsViewDelegate {
public:
    virtual ~AlertsViewDelegate() = default;

    // openAlertURL: the alert's link text.
    virtual void openAlertURL(const std::string& link) {}
    // closeAlertView: the banner should go.
    virtual void closeAlertView() {}
};
