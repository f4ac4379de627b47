#include "toolkit/controls/NewsBadgeView.h"

#include "app/NewsModel.h"

std::shared_ptr<NewsBadgeView> NewsBadgeView::create(const Rect& frame)
{
    auto badge = std::make_shared<NewsBadgeView>();
    badge->setFrame(frame);
    badge->buildForPhone(true);
    return badge;
}

int32_t NewsBadgeView::storedCount() const
{
    return int32_t(NewsModel::sharedModel()->storedBadgeCounter());
}
