#include "screens/iphone/TabRoots_iPhone.h"

#include "toolkit/PlaceholderScreen.h"
#include "toolkit/TabTitles.h"

namespace Screens_iPhone {

std::vector<std::shared_ptr<UIKit::ViewController>> makeTabRoots()
{
    std::vector<std::shared_ptr<UIKit::ViewController>> roots;
    for (std::string& title : TabTitles::localized())
        roots.push_back(PlaceholderScreen::create(std::move(title)));
    return roots;
}

} // namespace Screens_iPhone
