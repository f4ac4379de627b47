#include "screens/ipad/TabRoots_iPad.h"

#include "screens/ipad/FilesViewController_iPad.h"
#include "screens/ipad/MyLibraryViewController_iPad.h"
#include "screens/ipad/MyMoviesViewController_iPad.h"
#include "screens/ipad/NewsViewController_iPad.h"
#include "screens/ipad/QueueViewController_iPad.h"
#include "screens/ipad/TVshowsViewController_iPad.h"

namespace Screens_iPad {

std::vector<std::shared_ptr<UIKit::ViewController>> makeTabRoots()
{
    auto library = std::make_shared<MyLibraryViewController_iPad>();
    library->setViewControllers(
        {std::make_shared<MyMoviesViewController_iPad>(), std::make_shared<FilesViewController_iPad>()});
    std::vector<std::shared_ptr<UIKit::ViewController>> roots{std::make_shared<TVshowsViewController_iPad>(),
                                                              library, NewsViewController_iPad::create(),
                                                              QueueViewController_iPad::create()};
    return roots;
}

} // namespace Screens_iPad
