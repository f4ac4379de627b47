#include "toolkit/activity/UpdateDBView.h"

#include "app/AppSleepModel.h"
#include "platform/foundation/ThreadChecker.h"

void UpdateDBView::initWithCoder()
{
    View::initWithCoder();
    layer()->setCornerRadius(5);
    layer()->setMasksToBounds(true);
    m_initialX = float(frame().origin.x);
    m_initialY = float(frame().origin.y);
    show(false, false);
}

void UpdateDBView::show(bool show, bool animated)
{
    Foundation::checkMainThread();
    AppSleepModel::sharedModel()->updateActive(show);
    Rect target = frame();
    target.origin.x = show ? m_initialX : offScreenX;
    if (!animated) {
        setFrame(target);
        return;
    }
    std::weak_ptr<UpdateDBView> weak = weakSelf<UpdateDBView>();
    View::animateWithDuration(
        0.5, 0, 0,
        [weak, target] {
            if (auto panel = weak.lock())
                panel->setFrame(target);
        },
        nullptr);
}

void UpdateDBView::updateProgress(float progress)
{
    Foundation::checkMainThread();
    if (auto bar = progressBar())
        bar->setProgress(progress);
    if (progress == 1.0f)
        show(false, true);
}

void UpdateDBView::resetProgress()
{
    Foundation::checkMainThread();
    if (auto bar = progressBar())
        bar->setProgress(0);
}
