#include "toolkit/cells/CommonSection.h"

#include "app/Artwork.h"
#include "libs/datastack/JCFetchedResultsController.h"
#include "platform/coredata/FetchedResultsController.h"
#include "platform/foundation/ThreadChecker.h"
#include "toolkit/cells/GridRows.h"
#include "toolkit/controllers/ShowPage.h"

CommonSection::CommonSection(std::weak_ptr<UIKit::TableView> tableView,
                             std::weak_ptr<UIKit::NavigationController> navController,
                             std::weak_ptr<ViewControllerExtended> parent)
    : m_tableView(std::move(tableView)), m_navController(std::move(navController)),
      m_parentViewController(std::move(parent))
{
}

int CommonSection::numberOfSectionsInTableView(UIKit::TableView&)
{
    return 1;
}

int CommonSection::numberOfRowsInSection(UIKit::TableView&, int)
{
    return 1;
}

std::shared_ptr<UIKit::TableViewCell> CommonSection::cellForRowAtIndexPath(UIKit::TableView&,
                                                                           const UIKit::IndexPath&)
{
    return nullptr;
}

void CommonSection::didSelectRowAtIndexPath(UIKit::TableView&, const UIKit::IndexPath&) {}

std::shared_ptr<CoreData::FetchedResultsController>
CommonSection::initShowGrid(std::optional<CoreData::Predicate> predicate,
                            const std::vector<CoreData::SortDescriptor>& sortDescriptors)
{
    Foundation::checkMainThread();
    if (auto tableView = this->tableView()) {
        auto self = this->self<CommonSection>();
        tableView->setDataSource(std::weak_ptr<UIKit::TableViewDataSource>(self));
        tableView->setDelegate(std::weak_ptr<UIKit::TableViewDelegate>(self));
    }
    return watched(JCFetchedResultsController<Artwork>::newFetchedResultsControllerWithPredicate(
        predicate, "", sortDescriptors));
}

std::shared_ptr<CoreData::FetchedResultsController>
CommonSection::watched(std::shared_ptr<CoreData::FetchedResultsController> controller)
{
    controller->setDelegate(
        std::dynamic_pointer_cast<CoreData::FetchedResultsControllerDelegate>(self<CommonSection>()));
    return controller;
}

void CommonSection::refetch(CoreData::FetchedResultsController& controller,
                            std::optional<CoreData::Predicate> predicate,
                            std::vector<CoreData::SortDescriptor> sortDescriptors)
{
    Foundation::checkMainThread();
    controller.fetchRequest()->setPredicate(std::move(predicate));
    controller.fetchRequest()->setSortDescriptors(std::move(sortDescriptors));
    if (controller.performFetch())
        reloadTable();
}

void CommonSection::reloadTable()
{
    if (auto table = tableView())
        table->reloadData();
}

bool CommonSection::isPortrait() const
{
    auto parent = parentViewController();
    return parent && Toolkit::GridRows::isPortrait(parent->orientation());
}

void CommonSection::openShowPage(const std::shared_ptr<Artwork>& artwork, bool favMode,
                                 DeviceFamily::Kind family)
{
    Foundation::checkMainThread();
    if (!artwork)
        return;
    auto page = ShowPage::make(family);
    if (favMode)
        page->setFavMode(true);
    page->view()->setAlpha(1);
    std::optional<int32_t> season = artwork->seasonNumberToView();
    page->setViewedSeason(season ? Foundation::Value(*season) : Foundation::Value());
    if (auto navigation = navController())
        navigation->pushViewController(page, true);
    page->showDetailsForTVShow(artwork);
    page->updateTVshowInfo();
}

std::shared_ptr<ArtworkCell> CommonSection::posterRowCell(UIKit::TableView& tableView,
                                                          const std::string& portraitLayout,
                                                          const std::string& landscapeLayout)
{
    const bool portrait = isPortrait();
    const std::string& layout = portrait ? portraitLayout : landscapeLayout;
    auto cell =
        Toolkit::GridRows::reuseOrLoadRowCell(tableView, layout, layout, self<CommonSection>(),
                                              [this, portrait]() -> std::shared_ptr<UIKit::TableViewCell> {
                                                  auto& outlet =
                                                      portrait ? artWorkCell_Portrait : artWorkCell_Landscape;
                                                  auto loaded = outlet();
                                                  outlet.reset();
                                                  return loaded;
                                              });
    return std::dynamic_pointer_cast<ArtworkCell>(cell);
}

void CommonSection::bindPosterRow(ArtworkCell& cell,
                                  const std::vector<std::shared_ptr<CoreData::ManagedObject>>& shows, int row)
{
    auto slots = Toolkit::GridRows::rowObjects<Artwork>(shows, row, postersPerRow(), 5);
    auto delegate = std::dynamic_pointer_cast<ArtworkViewDelegate>(self<CommonSection>());
    cell.setFirstArtwork(slots[0], slots[1], slots[2], slots[3], slots[4], delegate);
}
