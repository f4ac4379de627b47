// What the grid's tiles and rows share: the picture of a tile loaded from its address with the
// tile's spinner turning meanwhile, and whether the device is a tablet.
//
// A tile shows the picture when it arrives and stops its spinner; when there is nothing to
// load (no address, or text that is no address) or the load fails (the server, the bytes or
// the connection), the tile shows its stand-in picture and stops its spinner too, so a tile
// never keeps turning for ever nor keeps the picture of the object it showed before.
#pragma once

#include "platform/uikit/ImageView.h"
#include "platform/uikit/View.h"
#include "toolkit/images/WebImageManagerDelegate.h"

#include <memory>
#include <string>
#include <string_view>

namespace Toolkit::detail {

void loadTilePicture(const std::shared_ptr<UIKit::ImageView>& imageView,
                     const std::shared_ptr<UIKit::View>& spinner, std::string_view address,
                     const std::string& standInImageName);

// The news rows' way: the image manager answers the requester itself (its delegate methods).
// The requester's earlier loads are cancelled; false, with nothing asked, when there is no
// address (none, or text that is no address): the row then shows its stand-in at once.
bool requestPicture(const std::shared_ptr<WebImageManagerDelegate>& requester, std::string_view address);

// The interface idiom is the tablet's; a device that cannot tell counts as a phone.
bool isTablet();

} // namespace Toolkit::detail
