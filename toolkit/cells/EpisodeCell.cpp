#include "toolkit/cells/EpisodeCell.h"

#include "platform/foundation/ThreadChecker.h"
#include "toolkit/cells/GridRows.h"

void EpisodeCell::setFirstEpisode(const EpisodePtr& first, const EpisodePtr& second, const EpisodePtr& third,
                                  const EpisodePtr& fourth,
                                  const std::weak_ptr<EpisodeViewDelegate>& delegate)
{
    Foundation::checkMainThread();
    const std::array<EpisodePtr, 4> episodes{first, second, third, fourth};
    const std::array<Tile, 4> tiles{firstView(), secondView(), thirdView(), fourthView()};
    for (size_t i = 0; i < tiles.size(); ++i) {
        const Tile& tile = tiles[i];
        if (!tile)
            continue;
        if (!episodes[i]) {
            tile->setHidden(true);
            continue;
        }
        tile->setHidden(false);
        tile->setEpisode(episodes[i]);
        tile->setDelegate(delegate);
    }
}

void EpisodeCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    Toolkit::GridRows::rasterizeAtScreenScale(*this);
}
