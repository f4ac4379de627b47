#include "screens/ipad/MyLibraryViewController_iPad.h"

#include "platform/foundation/Bundle.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/StringDrawing.h"
#include "platform/uikit/TableView.h"
#include "screens/ipad/FilesViewController_iPad.h"
#include "screens/ipad/MyMoviesViewController_iPad.h"
#include "toolkit/cells/GridRows.h"
#include "toolkit/cells/UITableViewWithNoDataHandler.h"
#include "toolkit/controllers/LibraryModes.h"

namespace {

// The button's title measured in its font within 500 x 34, plus the padding; 34 untitled.
double libraryButtonWidth(const UIKit::Button& button)
{
    auto title = button.titleForState(UIKit::ControlStateNormal);
    if (!title || title->empty())
        return MyLibraryViewController_iPad::ButtonPadding;
    auto font = UIKit::Font::fontWithName("HelveticaNeue-Bold", 12);
    return UIKit::sizeWithFont(*title, *font, CoreGraphics::Size{500, 34}, UIKit::LineBreakMode::WordWrap)
               .width +
           MyLibraryViewController_iPad::ButtonPadding;
}

} // namespace

std::shared_ptr<MyMoviesViewController_iPad> MyLibraryViewController_iPad::myMoviesViewController() const
{
    return LibraryModes::child<MyMoviesViewController_iPad>(*this, LibraryModes::Favourites);
}

std::shared_ptr<FilesViewController_iPad> MyLibraryViewController_iPad::filesViewController() const
{
    return LibraryModes::child<FilesViewController_iPad>(*this, LibraryModes::Files);
}

void MyLibraryViewController_iPad::viewDidLoad()
{
    setContainerTopOffset(ContainerTopOffset);
    UITabsViewController::viewDidLoad();
    setTitle(Foundation::localizedString("My library"));
    if (auto label = titleLabel())
        label->setText(title());
    if (auto button = deleteButton())
        button->setTitle(Foundation::localizedString("Delete"), UIKit::ControlStateNormal);
    LibraryModes::titleFilterButtons(tvShowsFilterButton(), filesFilterButton());
    if (LibraryModes::current() == LibraryModes::Files)
        filesFilterButtonClicked(nullptr);
    else
        tvShowsFilterButtonClicked(nullptr);
}

void MyLibraryViewController_iPad::viewWillAppear(bool animated)
{
    UITabsViewController::viewWillAppear(animated);
    willRotateToInterfaceOrientation(orientation(), AppearRotationDuration);
    updateFilterButtons();
}

void MyLibraryViewController_iPad::viewDidUnload()
{
    UITabsViewController::viewDidUnload();
    titleLabel.reset();
    tvShowsFilterButton.reset();
    filesFilterButton.reset();
}

void MyLibraryViewController_iPad::willRotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation,
                                                                    double duration)
{
    UITabsViewController::willRotateToInterfaceOrientation(orientation, duration);
    updateButtonsPositions();
    if (auto favourites = myMoviesViewController(); favourites && favourites->tableView())
        favourites->tableView()->reloadData();
    if (auto files = filesViewController(); files && files->tableView())
        files->tableView()->reloadData();
}

void MyLibraryViewController_iPad::tvShowsFilterButtonClicked(const std::shared_ptr<Foundation::Object>&)
{
    LibraryModes::choose(*this, LibraryModes::Favourites);
}

void MyLibraryViewController_iPad::filesFilterButtonClicked(const std::shared_ptr<Foundation::Object>&)
{
    LibraryModes::choose(*this, LibraryModes::Files);
}

void MyLibraryViewController_iPad::editButtonClicked(const std::shared_ptr<Foundation::Object>&)
{
    if (auto files = filesViewController())
        files->toggleEditMode();
}

void MyLibraryViewController_iPad::deleteButtonClicked(const std::shared_ptr<Foundation::Object>&)
{
    if (auto files = filesViewController())
        files->deleteSelectedFiles();
}

void MyLibraryViewController_iPad::updateFilterButtons()
{
    LibraryModes::updateFilterButtons(tvShowsFilterButton(), filesFilterButton());
}

void MyLibraryViewController_iPad::updateTabIndex(int32_t index)
{
    LibraryModes::showMode<MyMoviesViewController_iPad, FilesViewController_iPad>(*this, index, [this] {
        if (auto button = editButton())
            button->setHidden(true);
    });
}

void MyLibraryViewController_iPad::showEditButtonWithTitle(const std::string& title)
{
    if (auto button = editButton()) {
        button->setHidden(false);
        button->setTitle(title, UIKit::ControlStateNormal);
    }
    updateButtonsPositions();
}

void MyLibraryViewController_iPad::showDeleteButton(bool show)
{
    if (auto button = deleteButton())
        button->setHidden(!show);
    updateButtonsPositions();
}

void MyLibraryViewController_iPad::updateButtonsPositions()
{
    const double rightEdge =
        Toolkit::GridRows::isPortrait(orientation()) ? PortraitRightEdge : LandscapeRightEdge;
    auto edit = editButton();
    if (!edit)
        return;
    CoreGraphics::Rect frame = edit->frame();
    frame.size.width = libraryButtonWidth(*edit);
    frame.origin.x = rightEdge - frame.size.width;
    edit->setFrame(frame);
    if (auto remove = deleteButton()) {
        CoreGraphics::Rect removeFrame = remove->frame();
        removeFrame.size.width = libraryButtonWidth(*remove);
        removeFrame.origin.x = frame.origin.x - 1 - removeFrame.size.width;
        remove->setFrame(removeFrame);
    }
}

void MyLibraryViewController_iPad::registerNibBindings()
{
    Runtime::registerClass<MyLibraryViewController_iPad>();
    Runtime::registerAction<MyLibraryViewController_iPad>(
        "tvShowsFilterButtonClicked:", &MyLibraryViewController_iPad::tvShowsFilterButtonClicked);
    Runtime::registerAction<MyLibraryViewController_iPad>(
        "filesFilterButtonClicked:", &MyLibraryViewController_iPad::filesFilterButtonClicked);
    Runtime::registerAction<MyLibraryViewController_iPad>("editButtonClicked:",
                                                          &MyLibraryViewController_iPad::editButtonClicked);
    Runtime::registerAction<MyLibraryViewController_iPad>("deleteButtonClicked:",
                                                          &MyLibraryViewController_iPad::deleteButtonClicked);
}
