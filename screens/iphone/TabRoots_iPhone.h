// The root screens of the phone's four tabs, in tab order: the catalogue, the library, the
// news and the download queue. The one place they are made; until each tab's own screen
// exists (the catalogue's and the queue's do), its root is a plain screen titled with the
// tab's localised name.
#pragma once

#include "platform/uikit/ViewController.h"

#include <memory>
#include <vector>

namespace Screens_iPhone {

std::vector<std::shared_ptr<UIKit::ViewController>> makeTabRoots();

} // namespace Screens_iPhone
