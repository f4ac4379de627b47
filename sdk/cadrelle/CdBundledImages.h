// The images the rich-media kit carries inside its program: its in-app browser's buttons
// ("cd_back", "cd_forward", "cd_refresh", "cd_close") and the close button of its expanded ads
// ("cd_x"). They are the files the network's static host serves under "/m2m-statics/", drawn
// by the build's art tool and embedded at build time, so no view waits on the network for
// them. A retina screen gets the "@2x" file.
//
//     button->setImage(CdBundledImages::imageNamed("cd_back"), UIKit::ControlStateNormal);
#pragma once

#include <memory>
#include <string_view>

namespace UIKit {
class Image;
}

namespace CdBundledImages {

// The image at the main screen's density; nothing for a name the kit does not carry.
std::shared_ptr<UIKit::Image> imageNamed(std::string_view name);

} // namespace CdBundledImages
