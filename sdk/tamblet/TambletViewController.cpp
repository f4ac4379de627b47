#include "sdk/tamblet/TambletViewController.h"

#include "platform/foundation/Format.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Screen.h"
#include "sdk/tamblet/TambletLog.h"
#include "sdk/tamblet/TambletSessionManager.h"
#include "sdk/tamblet/TambletViewAnimator.h"

#include <algorithm>
#include <cmath>

namespace {

bool isTablet()
{
    return UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Pad;
}

bool isPortrait(UIKit::InterfaceOrientation orientation)
{
    return orientation == UIKit::InterfaceOrientationPortrait ||
           orientation == UIKit::InterfaceOrientationPortraitUpsideDown;
}

// The larger and the smaller side of the main screen.
std::pair<double, double> screenSides()
{
    CoreGraphics::Rect screen = UIKit::Screen::mainScreen()->bounds();
    return {std::max(screen.width(), screen.height()), std::min(screen.width(), screen.height())};
}

} // namespace

void TambletViewController::show()
{
    if (!m_adWindow) {
        m_adWindow = Foundation::Object::create<TambletWindow>();
        m_adWindow->setAutoresizesSubviews(false);
        m_adWindow->setFrame(m_frame.isNull() ? m_adWindow->frame() : m_frame);
    }
    m_adWindow->setRootViewController(self<TambletViewController>());
    m_adWindow->showWindow();
    updateAccordingToOrientation(interfaceOrientation());
    startTimer();
}

void TambletViewController::viewDidAppear(bool animated)
{
    UIKit::ViewController::viewDidAppear(animated);
    view()->setBackgroundColor(UIKit::Color::clearColor());
    if (!m_adView)
        return;
    m_adView->setFrame(view()->bounds());
    const auto& model = m_adView->model();
    TambletViewAnimator::addView(
        m_adView, view(), model ? model->showAnimations.value_or(Foundation::Array()) : Foundation::Array(),
        model ? model->showAnimationTime : 0, [] {});
}

void TambletViewController::hide()
{
    auto self = this->self<TambletViewController>();
    auto finish = [self] {
        self->stopTimer();
        if (self->m_adWindow) {
            self->m_adWindow->hideWindow();
            self->m_adWindow->setRootViewController(nullptr);
        }
    };
    if (!m_adView) {
        finish();
        return;
    }
    const auto& model = m_adView->model();
    TambletViewAnimator::removeView(
        m_adView, model ? model->closeAnimations.value_or(Foundation::Array()) : Foundation::Array(),
        model ? model->closeAnimationTime : 0, finish);
}

void TambletViewController::startTimer()
{
    stopTimer();
    std::weak_ptr<TambletViewController> weak = self<TambletViewController>();
    m_repeatingTimer = Foundation::Timer::scheduled(TimerInterval, true, [weak](Foundation::Timer&) {
        if (auto controller = weak.lock())
            controller->repeatingTimerSelector();
    });
}

void TambletViewController::stopTimer()
{
    if (m_repeatingTimer)
        m_repeatingTimer->invalidate();
    m_repeatingTimer = nullptr;
}

void TambletViewController::repeatingTimerSelector()
{
    if (!TambletSessionManager::sharedManager()->showingFullscreenAd() && m_adWindow)
        m_adWindow->makeKeyAndVisible();
}

void TambletViewController::updateAccordingToOrientation(UIKit::InterfaceOrientation orientation)
{
    auto [L, S] = screenSides();
    CoreGraphics::Rect bar = UIKit::Application::sharedApplication()->statusBarFrame();
    bool portrait = isPortrait(orientation);
    double thickness = portrait ? bar.height() : bar.width();
    double x, y, w, h;
    if (m_frame.isEmpty()) {
        double height = defaultBannerHeight();
        x = 0;
        y = (portrait ? L : S) - height - thickness;
        w = portrait ? S : L;
        h = height;
    } else {
        x = std::trunc(m_frame.origin.x);
        y = m_frame.origin.y;
        w = m_frame.size.width;
        h = m_frame.size.height;
    }
    double width = std::trunc(w);
    if (width <= 0)
        width = std::trunc(L);
    double height = std::trunc(h);
    double top = std::trunc(y);
    if (width < minimumBannerWidth()) {
        TambletLog(Foundation::format("Specified banner width is too small, using a default value (%f).",
                                      double(minimumBannerWidth())));
        width = minimumBannerWidth();
    }
    if (height < minimumBannerHeight()) {
        TambletLog(Foundation::format("Specified banner height is too small, using a default value (%f).",
                                      double(minimumBannerHeight())));
        height = minimumBannerHeight();
    }
    view()->setFrame(portrait ? CoreGraphics::Rect{0, 0, width, height}
                              : CoreGraphics::Rect{0, 0, height, width});
    if (m_adWindow)
        m_adWindow->setFrame(
            getUIWindowFrameAccordingToOrientation(orientation, {x, top, width, height}, true));
}

CoreGraphics::Rect TambletViewController::getUIWindowFrameAccordingToOrientation(
    UIKit::InterfaceOrientation orientation, const CoreGraphics::Rect& frame, bool considerStatusBar)
{
    double x = std::trunc(frame.origin.x), y = std::trunc(frame.origin.y);
    double w = std::trunc(frame.size.width), h = std::trunc(frame.size.height);
    CoreGraphics::Size bar = considerStatusBar
                                 ? UIKit::Application::sharedApplication()->statusBarFrame().size
                                 : CoreGraphics::Size{};
    auto [L, S] = screenSides();
    switch (orientation) {
    case UIKit::InterfaceOrientationPortraitUpsideDown:
        return {S - x - w, L - bar.height - y - h, w, h};
    case UIKit::InterfaceOrientationLandscapeRight:
        return {S - bar.width - y - h, x, h, w};
    case UIKit::InterfaceOrientationLandscapeLeft:
        return {y + bar.width, L - x - w, h, w};
    default:
        return {x, y + bar.height, w, h};
    }
}

float TambletViewController::defaultBannerHeight()
{
    return isTablet() ? 114 : 50;
}

float TambletViewController::minimumBannerHeight()
{
    return isTablet() ? 90 : 50;
}

float TambletViewController::minimumBannerWidth()
{
    return 320;
}

bool TambletViewController::shouldAutorotateToInterfaceOrientation(
    UIKit::InterfaceOrientation orientation) const
{
    return !m_orientations || std::find(m_orientations->begin(), m_orientations->end(), int(orientation)) !=
                                  m_orientations->end();
}

UIKit::InterfaceOrientationMask TambletViewController::supportedInterfaceOrientations() const
{
    if (!m_orientations)
        return isTablet() ? 30 : 26;
    UIKit::InterfaceOrientationMask mask = 0;
    for (int orientation : *m_orientations)
        if (orientation >= 0 && orientation < 32)
            mask |= 1u << orientation;
    return mask;
}

void TambletViewController::willRotateToInterfaceOrientation(UIKit::InterfaceOrientation, double)
{
    if (m_adWindow)
        m_adWindow->setAlpha(0);
    view()->setAlpha(0);
}

void TambletViewController::didRotateFromInterfaceOrientation(UIKit::InterfaceOrientation)
{
    updateAccordingToOrientation(interfaceOrientation());
    view()->setAlpha(1);
    if (m_adWindow)
        m_adWindow->setAlpha(1);
}
