#include "screens/iphone/EpisodeSection_iPhone.h"

#include "app/Episode.h"
#include "platform/uikit/Nib.h"

std::shared_ptr<EpisodeCell>
EpisodeSection_iPhone::episodeCellReuseOrCreateForTableView(UIKit::TableView& tableView)
{
    if (auto reused =
            std::dynamic_pointer_cast<EpisodeCell>(tableView.dequeueReusableCellWithIdentifier(Layout)))
        return reused;
    // The layout's objects hold the new cell until the weak outlet has handed it over.
    UIKit::Nib::Objects objects = UIKit::loadNibNamed(nullptr, Layout, self<EpisodeSection_iPhone>());
    auto cell = episodeCell_Portrait();
    setEpisodeCell_Portrait({});
    return cell;
}

int EpisodeSection_iPhone::numberOfRowsInSection(UIKit::TableView&, int)
{
    const size_t episodes = fetchController()->fetchedObjects().size();
    return int((episodes + EpisodesPerRow - 1) / EpisodesPerRow);
}

std::optional<UIKit::TableViewDelegate::Float>
EpisodeSection_iPhone::heightForRowAtIndexPath(UIKit::TableView&, const UIKit::IndexPath&)
{
    return PhoneRowHeight;
}

std::shared_ptr<UIKit::TableViewCell>
EpisodeSection_iPhone::cellForRowAtIndexPath(UIKit::TableView& tableView, const UIKit::IndexPath& indexPath)
{
    auto cell = episodeCellReuseOrCreateForTableView(tableView);
    if (!cell)
        return nullptr;
    const auto& episodes = fetchController()->fetchedObjects();
    auto episode = [&](int index) -> std::shared_ptr<Episode> {
        if (index < 0 || size_t(index) >= episodes.size())
            return nullptr;
        return std::dynamic_pointer_cast<Episode>(episodes[size_t(index)]);
    };
    const int first = indexPath.row * EpisodesPerRow;
    cell->setFirstEpisode(episode(first), episode(first + 1), nullptr, nullptr,
                          std::weak_ptr<EpisodeViewDelegate>(self<EpisodeSection_iPhone>()));
    return cell;
}
