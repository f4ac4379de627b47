// The server-alert banner of the catalogue screens: one alert's text on a stretched band,
// with an arrow right after the text, a link button and a close button. The label is as wide
// as its text, at most 240 points on the phone and 560 (portrait) or 800 (landscape) on the
// tablet, and the arrow starts 10 points right of it. Opening the link or closing the banner
// marks the alert read in the shared alerts model and asks the delegate to close the banner
// (then, for the link, to open the alert's link).
//
// The screens lay it out in their nibs (class "AlertsView", outlets "backgroundImageView",
// "arrowImageView" and "alertTextLabel", actions "openLinkButtonClicked:" and
// "closeButtonClicked:"):
//     banner->setDelegate(screen);
//     banner->setAlert(AlertsModel::sharedModel()->firtsAvailableAlert());
//     banner->updateAlertInfo();
//
// Main-thread objects.
#pragma once

#include "app/Alert.h"
#include "platform/foundation/Outlet.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Orientation.h"
#include "platform/uikit/View.h"
#include "toolkit/controls/AlertsViewDelegate.h"

#include <memory>

class AlertsView : public Foundation::Named<AlertsView, "AlertsView", UIKit::View> {
public:
    static constexpr const char* TabletBackground = "AlertsBackgroung_iiPad";
    static constexpr const char* PhoneBackground = "AlertsBackgroung_iPhone";
    static constexpr float PhoneTextLimit = 240;
    static constexpr float TabletPortraitTextLimit = 560;
    static constexpr float TabletLandscapeTextLimit = 800;
    static constexpr float ArrowGap = 10;

    // The nib class, its outlets and its two actions.
    static void registerNibBindings();

    // Sets the stretched background.
    void awakeFromNib() override;

    const std::shared_ptr<Alert>& alert() const { return m_alert; }
    void setAlert(std::shared_ptr<Alert> alert) { m_alert = std::move(alert); }
    // updateAlert: the same as setAlert.
    void updateAlert(std::shared_ptr<Alert> alert) { setAlert(std::move(alert)); }
    std::shared_ptr<AlertsViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<AlertsViewDelegate> delegate) { m_delegate = std::move(delegate); }

    Foundation::Outlet<UIKit::ImageView> backgroundImageView{this, "backgroundImageView"};
    Foundation::Outlet<UIKit::ImageView> arrowImageView{this, "arrowImageView"};
    Foundation::Outlet<UIKit::Label> alertTextLabel{this, "alertTextLabel"};

    // Fills and sizes the banner for the status bar's orientation.
    void updateAlertInfo();
    // Shows the alert's text in a label as wide as the text within the limit of the family and
    // orientation, the arrow 10 points right of it; the background is set again in any case.
    void updateAlertInfoForOrientation(UIKit::InterfaceOrientation orientation);

    // The link button: marks the alert read, asks the delegate to close the banner, then hands
    // it the alert's link.
    void openLinkButtonClicked();
    // The close button: marks the alert read and asks the delegate to close the banner.
    void closeButtonClicked();
    // Asks the delegate to close the banner.
    void hideAlertView();

private:
    void setBackground();
    void markAlertRead();

    std::shared_ptr<Alert> m_alert;
    std::weak_ptr<AlertsViewDelegate> m_delegate;
};
