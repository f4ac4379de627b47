#include "GridScreen.h"

#include "app/Artwork.h"
#include "platform/foundation/Bundle.h"
#include "platform/runtime/Class.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TableView.h"
#include "toolkit/ToolkitClasses.h"

namespace {

// The phone's rows: three small posters each, 156 points high.
class PhoneGridSection : public Foundation::Named<PhoneGridSection, "PhoneGridSection", TVShowSection> {
public:
    static constexpr int PostersPerRow = 3;

    using Named::Named;

    int numberOfRowsInSection(UIKit::TableView&, int) override
    {
        return int((fetchController()->fetchedObjects().size() + PostersPerRow - 1) / PostersPerRow);
    }
    std::optional<Float> heightForRowAtIndexPath(UIKit::TableView&, const UIKit::IndexPath&) override
    {
        return 156;
    }
    std::shared_ptr<ArtworkCell> artworkCellReuseOrCreateForTableView(UIKit::TableView& tableView) override
    {
        if (auto reused = std::dynamic_pointer_cast<ArtworkCell>(
                tableView.dequeueReusableCellWithIdentifier("ArtworkCell")))
            return reused;
        UIKit::Nib::Objects objects =
            UIKit::loadNibNamed(nullptr, "ArtworkCell_iPhone", self<PhoneGridSection>());
        auto cell = artWorkCell();
        artWorkCell.reset();
        return cell;
    }
    std::shared_ptr<UIKit::TableViewCell> cellForRowAtIndexPath(UIKit::TableView& tableView,
                                                                const UIKit::IndexPath& indexPath) override
    {
        auto cell = artworkCellReuseOrCreateForTableView(tableView);
        if (!cell)
            return nullptr;
        const auto& shows = fetchController()->fetchedObjects();
        std::shared_ptr<Artwork> row[PostersPerRow];
        for (int k = 0; k < PostersPerRow; ++k) {
            size_t index = size_t(indexPath.row * PostersPerRow + k);
            if (index < shows.size())
                row[k] = std::dynamic_pointer_cast<Artwork>(shows[index]);
        }
        cell->setFirstArtwork(row[0], row[1], row[2], nullptr, nullptr,
                              std::weak_ptr<ArtworkViewDelegate>(self<PhoneGridSection>()));
        return cell;
    }
};

} // namespace

std::shared_ptr<UIKit::ViewController> GridScreen::makeRoot()
{
    Toolkit::registerClasses();
    // The phone rows' layout hands its cell to the section's outlet, found through its class.
    Runtime::registerClass<PhoneGridSection>();
    auto navigation = std::make_shared<UIKit::NavigationController>();
    navigation->pushViewController(std::make_shared<GridScreen>(), false);
    return navigation;
}

void GridScreen::loadView()
{
    auto table =
        Foundation::Object::create<UIKit::TableView>(UIKit::Screen::mainScreen()->applicationFrame());
    table->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth | UIKit::ViewAutoresizingFlexibleHeight);
    table->setSeparatorStyle(UIKit::TableViewCellSeparatorStyle::None);
    setView(table);
}

void GridScreen::viewDidLoad()
{
    ViewControllerExtended::viewDidLoad();
    setTitle(Foundation::localizedString("TV shows"));
    auto table = std::dynamic_pointer_cast<UIKit::TableView>(view());
    auto screen = self<ViewControllerExtended>();
    const bool tablet =
        UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Pad;
    m_section = tablet ? TVShowSection::create(table, navigationController(), screen)
                       : TVShowSection::create<PhoneGridSection>(table, navigationController(), screen);
}

void GridScreen::didRotateFromInterfaceOrientation(UIKit::InterfaceOrientation fromInterfaceOrientation)
{
    ViewControllerExtended::didRotateFromInterfaceOrientation(fromInterfaceOrientation);
    view()->setNeedsLayout();
    if (auto table = std::dynamic_pointer_cast<UIKit::TableView>(view()))
        table->reloadData();
}
