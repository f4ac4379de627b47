#include "screens/iphone/WideFilterViewController_iPhone.h"

#include "app/BrowseFilters.h"
#include "app/TVShowFilterModel.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/NavigationController.h"
#include "screens/iphone/FilteViewController_Iphone.h"
#include "toolkit/categories/UIViewControllerAppearance.h"
#include "toolkit/cells/UITableViewWithNoDataHandler.h"
#include "toolkit/popover/UIPopoverCell.h"

#include <algorithm>
#include <utility>

WideFilterViewController_iPhone::WideFilterViewController_iPhone(int artworkType, std::string subtype)
    : Named(Style::Grouped), m_filterArtworkType(artworkType), m_filterDataType(std::move(subtype))
{
}

Foundation::Array WideFilterViewController_iPhone::withAllFirst(Foundation::Array list,
                                                                const std::string& all)
{
    auto found = std::find_if(list.begin(), list.end(), [&](const Foundation::Value& entry) {
        const std::string* text = entry.asString();
        return text && *text == all;
    });
    // A list stored under another interface language holds another word for "All".
    if (found != list.end())
        std::iter_swap(list.begin(), found);
    return list;
}

void WideFilterViewController_iPhone::viewDidLoad()
{
    Foundation::checkMainThread();
    CommonTableVC_iPhone::viewDidLoad();
    auto model = TVShowFilterModel::sharedInstance();
    m_filterDataSet = withAllFirst(model->currentGenreFilterDataSet(), BrowseFilters::localizedAll());
    auto bundle = Foundation::Bundle::mainBundle();
    setTitle(bundle->localizedString("Genre", "", ""));
    m_filterSelection = model->selectedGenreFilter();
    if (auto table = tableView()) {
        table->setDelegate(self<WideFilterViewController_iPhone>());
        table->setDataSource(self<WideFilterViewController_iPhone>());
    }
    UIViewControllerAppearance::setLeftBarButtonItemWithTitle(self<UIKit::ViewController>(),
                                                              bundle->localizedString("Filter", "", ""));
}

void WideFilterViewController_iPhone::leftBarButtonClicked()
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

std::string WideFilterViewController_iPhone::genreAt(int row) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_filterDataSet.size())
        return {};
    return m_filterDataSet[static_cast<size_t>(row)].stringValue();
}

int WideFilterViewController_iPhone::numberOfRowsInSection(UIKit::TableView&, int)
{
    return static_cast<int>(m_filterDataSet.size());
}

std::shared_ptr<UIKit::TableViewCell>
WideFilterViewController_iPhone::cellForRowAtIndexPath(UIKit::TableView&, const UIKit::IndexPath& indexPath)
{
    std::string genre = genreAt(indexPath.row);
    auto cell = UIPopoverCell::create(UIKit::TableViewCellStyle::Default, "");
    cell->setSelectionStyle(UIKit::TableViewCellSelectionStyle::None);
    cell->textLabel()->setFont(UIKit::Font::fontWithName("HelveticaNeue-Bold", RowFontSize));
    cell->textLabel()->setText(genre);
    cell->checkMarkImageView()->setHidden(genre != m_filterSelection);
    return cell;
}

void WideFilterViewController_iPhone::didSelectRowAtIndexPath(UIKit::TableView& tableView,
                                                              const UIKit::IndexPath& indexPath)
{
    Foundation::checkMainThread();
    m_filterSelection = genreAt(indexPath.row);
    auto owner = filterOwner();
    if (owner)
        owner->setCurrentGenreSelection(m_filterSelection);
    TVShowFilterModel::sharedInstance()->updateSelectedGenreFilter(m_filterSelection);
    if (owner && owner->tableView())
        owner->tableView()->reloadData();
    tableView.reloadData();
}

void WideFilterViewController_iPhone::registerNibBindings()
{
    Runtime::registerClass<WideFilterViewController_iPhone>();
    Runtime::registerAction<WideFilterViewController_iPhone>(
        "leftBarButtonClicked", &WideFilterViewController_iPhone::leftBarButtonClicked);
}
