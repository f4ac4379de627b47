#include "screens/iphone/FilteViewController_Iphone.h"

#include "app/BrowseFilters.h"
#include "app/TVShowFilterModel.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/NavigationController.h"
#include "screens/iphone/UIFilterCell.h"
#include "screens/iphone/WideFilterViewController_iPhone.h"
#include "toolkit/categories/UIViewControllerAppearance.h"
#include "toolkit/cells/UITableViewWithNoDataHandler.h"
#include "toolkit/popover/UIPopoverCell.h"

#include <algorithm>

FilteViewController_Iphone::FilteViewController_Iphone(int artworkType)
    : Named(Style::Grouped), m_filterType(artworkType)
{
}

FilteViewController_Iphone::~FilteViewController_Iphone()
{
    if (auto table = tableView()) {
        table->setDelegate({});
        table->setDataSource({});
    }
}

void FilteViewController_Iphone::viewDidLoad()
{
    Foundation::checkMainThread();
    CommonTableVC_iPhone::viewDidLoad();
    setTitle(Foundation::Bundle::mainBundle()->localizedString("Filter", "", ""));
    if (auto table = tableView()) {
        table->setDelegate(self<FilteViewController_Iphone>());
        table->setDataSource(self<FilteViewController_Iphone>());
    }
    auto model = TVShowFilterModel::sharedInstance();
    m_sortDataSet = model->currentSortFilterDataSet();
    std::reverse(m_sortDataSet.begin(), m_sortDataSet.end());
    m_currentSortSelection = model->selectedSortFilter();
    m_currentGenreSelection = model->selectedGenreFilter();
    UIViewControllerAppearance::setLeftBarButtonItemWithTitle(
        self<UIKit::ViewController>(), Foundation::Bundle::mainBundle()->localizedString("TV shows", "", ""));
}

void FilteViewController_Iphone::leftBarButtonClicked()
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

int FilteViewController_Iphone::numberOfRowsInSection(UIKit::TableView&, int section)
{
    return section == SortSection ? static_cast<int>(m_sortDataSet.size()) : 1;
}

std::string FilteViewController_Iphone::titleForHeaderInSection(UIKit::TableView&, int section)
{
    auto bundle = Foundation::Bundle::mainBundle();
    return section == SortSection ? bundle->localizedString("Sort by", "", "")
                                  : bundle->localizedString("Filter", "", "");
}

std::string FilteViewController_Iphone::sortRowText(int row)
{
    switch (row) {
    case 0:
        return BrowseFilters::localizedRating();
    case 1:
        return BrowseFilters::localizedAToZ();
    case 2:
        return BrowseFilters::localizedAdded();
    default:
        return {};
    }
}

std::shared_ptr<UIKit::TableViewCell>
FilteViewController_Iphone::cellForRowAtIndexPath(UIKit::TableView&, const UIKit::IndexPath& indexPath)
{
    std::shared_ptr<UIKit::TableViewCell> cell;
    if (indexPath.section == SortSection) {
        auto sortCell = UIPopoverCell::create(UIKit::TableViewCellStyle::Default, "");
        std::string text = sortRowText(indexPath.row);
        sortCell->textLabel()->setText(text);
        sortCell->checkMarkImageView()->setHidden(text != m_currentSortSelection);
        cell = sortCell;
    } else {
        auto filterCell = UIFilterCell::create(UIKit::TableViewCellStyle::Default, "");
        bool years = m_filterType == ArtworkTypeMovie;
        filterCell->textLabel()->setText(
            years ? std::string("Year") : Foundation::Bundle::mainBundle()->localizedString("Genre", "", ""));
        filterCell->selectionLabel()->setText(years ? m_currentYearSelection : m_currentGenreSelection);
        filterCell->setAccessoryType(UIKit::TableViewCellAccessoryType::DisclosureIndicator);
        cell = filterCell;
    }
    cell->setSelectionStyle(UIKit::TableViewCellSelectionStyle::None);
    cell->textLabel()->setFont(UIKit::Font::fontWithName("HelveticaNeue-Bold", RowFontSize));
    return cell;
}

void FilteViewController_Iphone::didSelectRowAtIndexPath(UIKit::TableView& tableView,
                                                         const UIKit::IndexPath& indexPath)
{
    Foundation::checkMainThread();
    if (indexPath.section == SortSection) {
        m_currentSortSelection = sortRowText(indexPath.row);
        TVShowFilterModel::sharedInstance()->updateSelectedSortFilter(m_currentSortSelection);
        tableView.reloadData();
        return;
    }
    auto genres = std::make_shared<WideFilterViewController_iPhone>(
        m_filterType, Foundation::Bundle::mainBundle()->localizedString("Genre", "", ""));
    genres->setFilterOwner(self<FilteViewController_Iphone>());
    if (auto navigation = navigationController())
        navigation->pushViewController(genres, true);
}

void FilteViewController_Iphone::registerNibBindings()
{
    Runtime::registerClass<FilteViewController_Iphone>(
        {.factory = Runtime::factoryOf<FilteViewController_Iphone>()});
    Runtime::registerAction<FilteViewController_Iphone>("leftBarButtonClicked",
                                                        &FilteViewController_Iphone::leftBarButtonClicked);
}
