#include "toolkit/cells/NewsCell_iPad.h"

#include "platform/foundation/ThreadChecker.h"

#include <array>

void NewsCell_iPad::setFirstNews(const Foundation::Value& first, const Foundation::Value& second,
                                 const Foundation::Value& third,
                                 const std::weak_ptr<NewsViewDelegate>& delegate)
{
    Foundation::checkMainThread();
    const std::array<const Foundation::Value*, 3> news{&first, &second, &third};
    const std::array<std::shared_ptr<NewsView>, 3> tiles{firstNewsView(), secondNewsView(), thirdNewsView()};
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (!tiles[i])
            continue;
        if (news[i]->isNull()) {
            tiles[i]->setHidden(true);
            continue;
        }
        tiles[i]->setHidden(false);
        tiles[i]->setNewsData(*news[i]);
        tiles[i]->setDelegate(delegate);
    }
}
