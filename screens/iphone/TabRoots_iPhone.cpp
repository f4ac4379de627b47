#include "screens/iphone/TabRoots_iPhone.h"

#include "screens/iphone/NewsViewController_iPhone.h"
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
    for (size_t i = 1; i < titles.size(); ++i)
        roots.push_back(PlaceholderScreen::create(std::move(titles[i])));
    roots[2] = NewsViewController_iPhone::create();
    roots[3] = QueueViewController_iPhone::create();
    return roots;
}

} // namespace Screens_iPhone
