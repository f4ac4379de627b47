#include "sdk/zorvelads/takeover/detail/ZorvelAdModalController.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Application.h"
#include "sdk/zorvelads/takeover/detail/TakeoverContent.h"

void ZorvelAdModalController::setUp(const std::shared_ptr<ZorvelAd>& ad)
{
    Foundation::checkMainThread();
    setWantsFullScreenLayout(true);
    view()->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth | UIKit::ViewAutoresizingFlexibleHeight);
    view()->setAutoresizesSubviews(true);
    loadAd(ad);
}

void ZorvelAdModalController::loadAd(const std::shared_ptr<ZorvelAd>& ad)
{
    Foundation::checkMainThread();
    if (m_adView)
        m_adView->removeFromSuperview();
    m_adFrame = ZorvelTakeover::currentFrameOf(ad);
    m_adView = ZorvelTakeover::contentViewOf(ad);
    adViewTaken();
    if (m_adView)
        view()->addSubview(m_adView);
}

void ZorvelAdModalController::viewWillAppear(bool animated)
{
    Named::viewWillAppear(animated);
    auto application = UIKit::Application::sharedApplication();
    m_statusBarHidden = application->isStatusBarHidden();
    if (!m_statusBarHidden)
        application->setStatusBarHidden(true);
    if (m_adView) {
        m_adView->setFrame(view()->bounds());
        view()->addSubview(m_adView);
    }
}

void ZorvelAdModalController::viewWillDisappear(bool animated)
{
    Named::viewWillDisappear(animated);
    UIKit::Application::sharedApplication()->setStatusBarHidden(m_statusBarHidden);
}

void ZorvelAdModalController::removeWindow()
{
    Foundation::checkMainThread();
    auto keep = self<ZorvelAdModalController>();
    if (auto presenting = presentingViewController())
        presenting->dismissViewControllerAnimated(false);
    else if (auto parent = parentViewController())
        parent->dismissViewControllerAnimated(false);
}
