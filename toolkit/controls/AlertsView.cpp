#include "toolkit/controls/AlertsView.h"

#include "app/AlertsModel.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/runtime/Messages.h"
#include "platform/runtime/Properties.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/NibRegistration.h"
#include "toolkit/categories/UILabelPSSizes.h"
#include "toolkit/cells/detail/TilePicture.h"

#include <algorithm>

void AlertsView::registerNibBindings()
{
    UIKit::registerNibClass<AlertsView>();
    Runtime::registerAction<AlertsView>("openLinkButtonClicked:", &AlertsView::openLinkButtonClicked);
    Runtime::registerAction<AlertsView>("closeButtonClicked:", &AlertsView::closeButtonClicked);
}

void AlertsView::awakeFromNib()
{
    View::awakeFromNib();
    setBackground();
}

void AlertsView::setBackground()
{
    auto background = backgroundImageView();
    if (!background)
        return;
    auto image = UIKit::Image::imageNamed(Toolkit::detail::isTablet() ? TabletBackground : PhoneBackground);
    background->setImage(image ? image->stretchableImageWithLeftCapWidth(1, 0) : nullptr);
}

void AlertsView::updateAlertInfo()
{
    updateAlertInfoForOrientation(UIKit::Application::sharedApplication()->statusBarOrientation());
}

void AlertsView::updateAlertInfoForOrientation(UIKit::InterfaceOrientation orientation)
{
    Foundation::checkMainThread();
    auto label = alertTextLabel();
    if (m_alert && label) {
        label->setText(m_alert->text());
        float limit = PhoneTextLimit;
        if (Toolkit::detail::isTablet())
            limit = orientation == UIKit::InterfaceOrientationPortrait ||
                            orientation == UIKit::InterfaceOrientationPortraitUpsideDown
                        ? TabletPortraitTextLimit
                        : TabletLandscapeTextLimit;
        CoreGraphics::Rect frame = label->frame();
        frame.size.width = std::min<CoreGraphics::Float>(UILabelPSSizes::textSize(*label).width, limit);
        label->setFrame(frame);
        if (auto arrow = arrowImageView()) {
            CoreGraphics::Rect arrowFrame = arrow->frame();
            arrowFrame.origin.x = frame.origin.x + frame.size.width + ArrowGap;
            arrow->setFrame(arrowFrame);
        }
    }
    setBackground();
}

void AlertsView::markAlertRead()
{
    if (m_alert)
        AlertsModel::sharedModel()->markAlertAsReaded(m_alert);
}

void AlertsView::openLinkButtonClicked()
{
    Foundation::checkMainThread();
    markAlertRead();
    hideAlertView();
    if (auto delegate = this->delegate())
        delegate->openAlertURL(m_alert ? m_alert->link() : std::string());
}

void AlertsView::closeButtonClicked()
{
    Foundation::checkMainThread();
    markAlertRead();
    hideAlertView();
}

void AlertsView::hideAlertView()
{
    if (auto delegate = this->delegate())
        delegate->closeAlertView();
}
