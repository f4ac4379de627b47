#include "screens/iphone/TabRoots_iPhone.h"

#include "toolkit/PlaceholderScreen.h"

namespace Screens_iPhone {

std::vector<std::shared_ptr<UIKit::ViewController>> makeTabRoots()
{
    return {PlaceholderScreen::create("TV shows"), PlaceholderScreen::create("My library"),
            PlaceholderScreen::create("News"), PlaceholderScreen::create("Queue")};
}

} // namespace Screens_iPhone
