#include "screens/iphone/TabRoots_iPhone.h"

#include "screens/iphone/FilesViewController_iPhone.h"
#include "screens/iphone/MyLibraryViewController_iPhone.h"
#include "screens/iphone/MyMoviesViewController_iPhone.h"
#include "screens/iphone/NewsViewController_iPhone.h"
#include "screens/iphone/QueueViewController_iPhone.h"
#include "screens/iphone/TVshowsViewController_iPhone.h"

namespace Screens_iPhone {

std::vector<std::shared_ptr<UIKit::ViewController>> makeTabRoots()
{
    auto library = std::make_shared<MyLibraryViewController_iPhone>();
    library->setViewControllers(
        {std::make_shared<MyMoviesViewController_iPhone>(), std::make_shared<FilesViewController_iPhone>()});
    std::vector<std::shared_ptr<UIKit::ViewController>> roots{
        std::make_shared<TVshowsViewController_iPhone>(), library, NewsViewController_iPhone::create(),
        QueueViewController_iPhone::create()};
    return roots;
}

} // namespace Screens_iPhone
