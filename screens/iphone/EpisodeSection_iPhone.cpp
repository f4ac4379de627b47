#include "screens/iphone/EpisodeSection_iPhone.h"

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
    episodeCell_Portrait.reset();
    return cell;
}

std::optional<UIKit::TableViewDelegate::Float>
EpisodeSection_iPhone::heightForRowAtIndexPath(UIKit::TableView&, const UIKit::IndexPath&)
{
    return PhoneRowHeight;
}
