#include "toolkit/controls/QueueBadgeView.h"

#include "app/AppSleepModel.h"
#include "app/Download.h"
#include "libs/datastack/DataStackAggregation.h"

std::shared_ptr<QueueBadgeView> QueueBadgeView::create(const Rect& frame)
{
    auto badge = std::make_shared<QueueBadgeView>();
    badge->setFrame(frame);
    badge->buildForPhone(false);
    return badge;
}

int32_t QueueBadgeView::storedCount() const
{
    return int32_t(DataStackAggregation<Download>::DS_countOfEntitiesWithPredicate(std::nullopt));
}

void QueueBadgeView::countWillShow(int32_t count)
{
    AppSleepModel::sharedModel()->downloadActive(count >= 1);
}
