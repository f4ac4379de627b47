#include "screens/iphone/TabRoots_iPhone.h"

#include "screens/iphone/FilesViewController_iPhone.h"
#include "screens/iphone/MyLibraryViewController_iPhone.h"
#include "screens/iphone/MyMoviesViewController_iPhone.h"
#include "screens/iphone/QueueViewController_iPhone.h"
#include "screens/iphone/TVshowsViewController_iPhone.h"

#include "toolkit/PlaceholderScreen.h"
#include "toolkit/TabTitles.h"

namespace Screens_iPhone {

std::vector<std::shared_ptr<UIKit::ViewController>> makeTabRoots()
{
    std::vector<std::shared_ptr<UIKit::ViewController>> roots;
    auto titles = TabTitles::localized();
    roots.push_back(std::make_shared<TVshowsViewController_iPhone>());
    auto library = std::make_shared<MyLibraryViewController_iPhone>();
    library->setViewControllers(
        {std::make_shared<MyMoviesViewController_iPhone>(), std::make_shared<FilesViewController_iPhone>()});
    roots.push_back(library);
    for (size_t i = 2; i < titles.size(); ++i)
        roots.push_back(PlaceholderScreen::create(std::move(titles[i])));
    roots[3] = QueueViewController_iPhone::create();
    return roots;
}

} // namespace Screens_iPhone
