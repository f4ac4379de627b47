// The look of a popover's frame: the names of its background and arrow images, the
// transparent border of the background around its visible body (bg margins), the spacing
// around the content (content margins), the background's unstretched caps, how far the arrow
// keeps from the body's corners (arrowMargin) and how far the up arrow moves down
// (arrowTopOffset) or sideways (arrowXOffset) and the down arrow up (arrowBottomOffset).
//
// Two sets: the default one (the simple images with their four arrows) and the application's,
// built from one of its list backgrounds, which carries the arrows' room inside the image.
//
//     controller->setContainerViewProperties(
//         APPopoverContainerViewProperties::improvedContainerViewProperties("Popover_SortBg_iPad",
//                                                                           {332, 289}, 0));
#pragma once

#include "platform/graphics/Geometry.h"

#include <string>

struct APPopoverContainerViewProperties {
    std::string bgImageName;
    std::string upArrowImageName;
    std::string downArrowImageName;
    std::string leftArrowImageName;
    std::string rightArrowImageName;
    float leftBgMargin = 0;
    float rightBgMargin = 0;
    float topBgMargin = 0;
    float bottomBgMargin = 0;
    int topBgCapSize = 0;
    int leftBgCapSize = 0;
    float leftContentMargin = 0;
    float rightContentMargin = 0;
    float topContentMargin = 0;
    float bottomContentMargin = 0;
    float arrowMargin = 0;
    float arrowTopOffset = 0;
    float arrowBottomOffset = 0;
    float arrowXOffset = 0;

    static APPopoverContainerViewProperties defaultContainerViewProperties();
    // The background `imageName` of `imageSize`, capped at half its size, with the
    // application's arrows (up and down only) and no margins.
    static APPopoverContainerViewProperties improvedContainerViewProperties(const std::string& imageName,
                                                                            CoreGraphics::Size imageSize,
                                                                            float arrowXOffset);
};
