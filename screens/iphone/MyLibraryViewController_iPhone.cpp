#include "screens/iphone/MyLibraryViewController_iPhone.h"

#include "platform/foundation/Bundle.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "screens/iphone/FilesViewController_iPhone.h"
#include "screens/iphone/MyMoviesViewController_iPhone.h"
#include "toolkit/categories/UIViewControllerAppearance.h"
#include "toolkit/controllers/LibraryModes.h"

std::shared_ptr<MyMoviesViewController_iPhone> MyLibraryViewController_iPhone::myMoviesViewController() const
{
    return LibraryModes::child<MyMoviesViewController_iPhone>(*this, LibraryModes::Favourites);
}

std::shared_ptr<FilesViewController_iPhone> MyLibraryViewController_iPhone::filesViewController() const
{
    return LibraryModes::child<FilesViewController_iPhone>(*this, LibraryModes::Files);
}

void MyLibraryViewController_iPhone::viewDidLoad()
{
    setContainerTopOffset(ContainerTopOffset);
    UITabsViewController::viewDidLoad();
    setTitle(Foundation::localizedString("My library"));
    LibraryModes::titleFilterButtons(tvShowsFilterButton(), filesFilterButton());
    if (LibraryModes::current() == LibraryModes::Files)
        filesFilterButtonClicked(nullptr);
    else
        tvShowsFilterButtonClicked(nullptr);
}

void MyLibraryViewController_iPhone::viewWillAppear(bool animated)
{
    UITabsViewController::viewWillAppear(animated);
    updateFilterButtons();
}

void MyLibraryViewController_iPhone::viewDidUnload()
{
    UITabsViewController::viewDidUnload();
    tvShowsFilterButton.reset();
    filesFilterButton.reset();
}

void MyLibraryViewController_iPhone::tvShowsFilterButtonClicked(const std::shared_ptr<Foundation::Object>&)
{
    LibraryModes::choose(*this, LibraryModes::Favourites);
}

void MyLibraryViewController_iPhone::filesFilterButtonClicked(const std::shared_ptr<Foundation::Object>&)
{
    LibraryModes::choose(*this, LibraryModes::Files);
}

void MyLibraryViewController_iPhone::rightBarButtonClicked()
{
    if (auto files = filesViewController())
        files->toggleEditMode();
}

void MyLibraryViewController_iPhone::leftBarButtonClicked()
{
    if (auto files = filesViewController())
        files->deleteSelectedFiles();
}

void MyLibraryViewController_iPhone::updateFilterButtons()
{
    LibraryModes::updateFilterButtons(tvShowsFilterButton(), filesFilterButton());
}

void MyLibraryViewController_iPhone::updateTabIndex(int32_t index)
{
    LibraryModes::showMode<MyMoviesViewController_iPhone, FilesViewController_iPhone>(*this, index, [this] {
        UIViewControllerAppearance::removeRightBarButtonItemAnimated(self<MyLibraryViewController_iPhone>(),
                                                                     false);
    });
}

void MyLibraryViewController_iPhone::registerNibBindings()
{
    Runtime::registerClass<MyLibraryViewController_iPhone>();
    Runtime::registerAction<MyLibraryViewController_iPhone>(
        "tvShowsFilterButtonClicked:", &MyLibraryViewController_iPhone::tvShowsFilterButtonClicked);
    Runtime::registerAction<MyLibraryViewController_iPhone>(
        "filesFilterButtonClicked:", &MyLibraryViewController_iPhone::filesFilterButtonClicked);
    Runtime::registerAction<MyLibraryViewController_iPhone>(
        "rightBarButtonClicked", &MyLibraryViewController_iPhone::rightBarButtonClicked);
    Runtime::registerAction<MyLibraryViewController_iPhone>(
        "leftBarButtonClicked", &MyLibraryViewController_iPhone::leftBarButtonClicked);
}
