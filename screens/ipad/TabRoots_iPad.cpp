#include "screens/ipad/TabRoots_iPad.h"

#include "toolkit/PlaceholderScreen.h"

namespace Screens_iPad {

std::vector<std::shared_ptr<UIKit::ViewController>> makeTabRoots()
{
    return {PlaceholderScreen::create("TV shows"), PlaceholderScreen::create("My library"),
            PlaceholderScreen::create("News"), PlaceholderScreen::create("Queue")};
}

} // namespace Screens_iPad
