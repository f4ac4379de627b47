#include "screens/ipad/TabRoots_iPad.h"

#include "screens/ipad/NewsViewController_iPad.h"
#include "screens/ipad/QueueViewController_iPad.h"
#include "screens/ipad/TVshowsViewController_iPad.h"

#include "toolkit/PlaceholderScreen.h"
#include "toolkit/TabTitles.h"

namespace Screens_iPad {

std::vector<std::shared_ptr<UIKit::ViewController>> makeTabRoots()
{
    std::vector<std::shared_ptr<UIKit::ViewController>> roots;
    auto titles = TabTitles::localized();
    roots.push_back(std::make_shared<TVshowsViewController_iPad>());
    for (size_t i = 1; i < titles.size(); ++i)
        roots.push_back(PlaceholderScreen::create(std::move(titles[i])));
    roots[2] = NewsViewController_iPad::create();
    roots[3] = QueueViewController_iPad::create();
    return roots;
}

} // namespace Screens_iPad
