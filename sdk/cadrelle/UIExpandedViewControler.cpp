#include "sdk/cadrelle/UIExpandedViewControler.h"

#include "platform/uikit/Application.h"
#include "platform/uikit/Screen.h"
#include "sdk/cadrelle/CdUtils.h"
#include "sdk/cadrelle/detail/CdScreen.h"

#include <algorithm>
#include <numbers>

namespace {

constexpr UIKit::ViewAutoresizing ContainerFlexibleSize =
    UIKit::ViewAutoresizingFlexibleWidth | UIKit::ViewAutoresizingFlexibleHeight;

// The status bar's thickness whichever way it lies (none while it is hidden).
double statusBarThickness()
{
    const CoreGraphics::Rect bar = UIKit::Application::sharedApplication()->statusBarFrame();
    return std::min(bar.width(), bar.height());
}

} // namespace

UIExpandedViewControler::~UIExpandedViewControler() = default;

void UIExpandedViewControler::loadView()
{
    auto view = Foundation::Object::create<UIKit::View>(UIKit::Screen::mainScreen()->bounds());
    view->setAutoresizingMask(ContainerFlexibleSize);
    view->setAutoresizesSubviews(true);
    setView(view);
}

void UIExpandedViewControler::viewDidLoad()
{
    Named::viewDidLoad();
    auto& center = Foundation::NotificationCenter::defaultCenter();
    auto weak = weakSelf<UIExpandedViewControler>();
    auto call = [weak](void (UIExpandedViewControler::*method)()) {
        return [weak, method](const Foundation::Notification&) {
            if (auto self = weak.lock())
                ((*self).*method)();
        };
    };
    m_observers.push_back(center.addObserver(UIKit::DeviceOrientationDidChangeNotification, {},
                                             call(&UIExpandedViewControler::didRotate)));
    m_observers.push_back(center.addObserver(UIKit::ApplicationDidChangeStatusBarOrientationNotification, {},
                                             call(&UIExpandedViewControler::didChangeStatusBarOrientation)));
}

void UIExpandedViewControler::viewDidUnload()
{
    m_observers.clear();
}

// The container lies straight in the window: nothing of the base class's appearance work applies.
void UIExpandedViewControler::viewWillAppear(bool) {}

void UIExpandedViewControler::viewDidAppear(bool)
{
    didChangeStatusBarOrientation();
    if (CdUtils::iOSVersion() > 4)
        didRotate();
}

bool UIExpandedViewControler::shouldAutorotateToInterfaceOrientation(UIKit::InterfaceOrientation) const
{
    return true;
}

void UIExpandedViewControler::didChangeStatusBarOrientation()
{
    double angle = 0;
    switch (UIKit::Application::sharedApplication()->statusBarOrientation()) {
    case UIKit::InterfaceOrientationPortraitUpsideDown:
        angle = std::numbers::pi;
        break;
    case UIKit::InterfaceOrientationLandscapeRight:
        angle = std::numbers::pi / 2;
        break;
    case UIKit::InterfaceOrientationLandscapeLeft:
        angle = -std::numbers::pi / 2;
        break;
    default:
        break;
    }
    auto view = this->view();
    view->setTransform(CoreGraphics::AffineTransform::rotation(angle));
    if (auto window = view->window())
        view->setFrame(window->bounds());
}

void UIExpandedViewControler::didRotate()
{
    auto view = this->view();
    auto window = view->window();
    if (!window)
        return;
    const bool modern = CdUtils::iOSDoubleVersion() >= 7.0;
    const double bar = modern ? statusBarThickness() : 0;
    CoreGraphics::Rect area = window->bounds();
    area.origin.y += bar;
    area.size.height -= bar;
    view->setFrame(area);

    const bool landscape = CdScreen::isLandscape();
    const CoreGraphics::Size screen = CdScreen::deviceScreenSize(CdScreen::isTablet());
    const CoreGraphics::Rect bounds = window->bounds();
    if (m_webView)
        m_webView->setFrame({bounds.origin.x, bounds.origin.y, landscape ? screen.height : screen.width,
                             (landscape ? screen.width : screen.height) - bar});
    for (const auto& subview : view->subviews()) {
        if (subview->tag() != CloseButtonTag)
            continue;
        const CoreGraphics::Rect frame = view->frame();
        subview->setFrame({(landscape ? frame.height() : frame.width()) - 30, 0, 30, 30});
        break;
    }
}

void UIExpandedViewControler::setWebView(std::shared_ptr<UIKit::WebView> webView)
{
    if (m_webView && m_webView != webView)
        m_webView->removeFromSuperview();
    m_webView = std::move(webView);
    if (m_webView)
        m_webView->setAutoresizingMask(ContainerFlexibleSize);
}
