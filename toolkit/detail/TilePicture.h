// What the grid's tiles share: the picture of a tile loaded from its address with the tile's
// spinner turning meanwhile, and whether the device is a tablet.
//
// A tile shows the picture when it arrives and stops its spinner; when there is nothing to
// load (no address, or text that is no address) or the load fails (the server, the bytes or
// the connection), the tile shows its stand-in picture and stops its spinner too, so a tile
// never keeps turning for ever nor keeps the picture of the object it showed before.
#pragma once

#include "platform/uikit/ImageView.h"
#include "platform/uikit/View.h"

#include <memory>
#include <string>
#include <string_view>

namespace Toolkit::detail {

void loadTilePicture(const std::shared_ptr<UIKit::ImageView>& imageView,
                     const std::shared_ptr<UIKit::View>& spinner, std::string_view address,
                     const std::string& standInImageName);

// The interface idiom is the tablet's; a device that cannot tell counts as a phone.
bool isTablet();

} // namespace Toolkit::detail
