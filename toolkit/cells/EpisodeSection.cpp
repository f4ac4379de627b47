#include "toolkit/cells/EpisodeSection.h"

#include "app/Artwork.h"
#include "app/Episode.h"
#include "libs/datastack/JCFetchedResultsController.h"
#include "platform/coredata/Predicate.h"
#include "platform/foundation/ThreadChecker.h"
#include "toolkit/cells/GridRows.h"
#include "toolkit/popups/EpisodePopupPresenter.h"

EpisodeSection::~EpisodeSection()
{
    if (m_fetchController)
        m_fetchController->setDelegate({});
}

EpisodeSection::EpisodeSection(const std::shared_ptr<UIKit::TableView>& tableView,
                               const std::shared_ptr<ViewControllerExtended>& parent,
                               const std::shared_ptr<Artwork>& show, const Foundation::Value& seasonNumber)
    : Named(tableView, std::weak_ptr<UIKit::NavigationController>(), parent)
{
    Foundation::checkMainThread();
    auto predicate = CoreData::Predicate::predicateWithFormatArgumentArray(
        "(parentId == %d) AND (seasonNumber == %d)", {show ? show->backendId() : 0, seasonNumber.intValue()});
    m_fetchController = JCFetchedResultsController<Episode>::newFetchedResultsControllerWithPredicate(
        predicate, "", CoreData::SortDescriptor("episodeNumber", false));
}

void EpisodeSection::didCreate()
{
    Named::didCreate();
    m_fetchController->setDelegate(
        std::weak_ptr<CoreData::FetchedResultsControllerDelegate>(self<EpisodeSection>()));
}

void EpisodeSection::episodeSelected(const std::shared_ptr<Episode>& episode)
{
    Foundation::checkMainThread();
    auto presenter = EpisodePopupPresenter::shared();
    if (!presenter)
        return;
    std::weak_ptr<UIKit::TableView> table = tableView();
    presenter->showForEpisode(episode, [table] {
        if (auto shown = table.lock())
            shown->reloadData();
    });
}

void EpisodeSection::watchLatestEpisode()
{
    const auto& episodes = m_fetchController->fetchedObjects();
    if (!episodes.empty())
        episodeSelected(std::dynamic_pointer_cast<Episode>(episodes.front()));
}

std::shared_ptr<EpisodeCell> EpisodeSection::episodeCellReuseOrCreateForTableView(UIKit::TableView& tableView)
{
    const bool portrait = isPortrait();
    const std::string layout = portrait ? PortraitLayout : LandscapeLayout;
    auto cell = Toolkit::GridRows::reuseOrLoadRowCell(
        tableView, layout, layout, self<EpisodeSection>(),
        [this, portrait]() -> std::shared_ptr<UIKit::TableViewCell> {
            auto loaded = portrait ? episodeCell_Portrait() : episodeCell_Landscape();
            if (portrait)
                episodeCell_Portrait.reset();
            else
                episodeCell_Landscape.reset();
            return loaded;
        });
    return std::dynamic_pointer_cast<EpisodeCell>(cell);
}

void EpisodeSection::controllerDidChangeContent(CoreData::FetchedResultsController&)
{
    reloadTable();
}

int EpisodeSection::numberOfRowsInSection(UIKit::TableView&, int)
{
    return Toolkit::GridRows::rowCount(m_fetchController->fetchedObjects().size(), episodesPerRow());
}

std::optional<UIKit::TableViewDelegate::Float>
EpisodeSection::heightForRowAtIndexPath(UIKit::TableView&, const UIKit::IndexPath&)
{
    return RowHeight;
}

std::shared_ptr<UIKit::TableViewCell> EpisodeSection::cellForRowAtIndexPath(UIKit::TableView& tableView,
                                                                            const UIKit::IndexPath& indexPath)
{
    auto cell = episodeCellReuseOrCreateForTableView(tableView);
    if (!cell)
        return nullptr;
    auto slots = Toolkit::GridRows::rowObjects<Episode>(m_fetchController->fetchedObjects(), indexPath.row,
                                                        episodesPerRow(), 4);
    cell->setFirstEpisode(slots[0], slots[1], slots[2], slots[3],
                          std::weak_ptr<EpisodeViewDelegate>(self<EpisodeSection>()));
    return cell;
}
