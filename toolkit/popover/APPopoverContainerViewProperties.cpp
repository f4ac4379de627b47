#include "toolkit/popover/APPopoverContainerViewProperties.h"

APPopoverContainerViewProperties APPopoverContainerViewProperties::defaultContainerViewProperties()
{
    APPopoverContainerViewProperties p;
    p.bgImageName = "popoverBgSimple.png";
    p.upArrowImageName = "popoverArrowUpSimple.png";
    p.downArrowImageName = "popoverArrowDownSimple.png";
    p.leftArrowImageName = "popoverArrowLeftSimple.png";
    p.rightArrowImageName = "popoverArrowRightSimple.png";
    p.leftBgMargin = p.rightBgMargin = p.topBgMargin = p.bottomBgMargin = 4;
    p.topBgCapSize = p.leftBgCapSize = 15;
    p.leftContentMargin = p.rightContentMargin = p.topContentMargin = p.bottomContentMargin = 2;
    p.arrowMargin = 1;
    return p;
}

APPopoverContainerViewProperties APPopoverContainerViewProperties::improvedContainerViewProperties(
    const std::string& imageName, CoreGraphics::Size imageSize, float arrowXOffset)
{
    APPopoverContainerViewProperties p;
    p.bgImageName = imageName;
    p.upArrowImageName = "Popover_Arrow_Up";
    p.downArrowImageName = "Popover_Arrow_Down";
    p.topBgCapSize = int(imageSize.height / 2);
    p.leftBgCapSize = int(imageSize.width / 2);
    p.arrowMargin = 1;
    p.arrowTopOffset = 35;
    p.arrowBottomOffset = 37;
    p.arrowXOffset = arrowXOffset;
    return p;
}
