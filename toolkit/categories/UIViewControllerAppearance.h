// The custom navigation-bar buttons every phone screen shares (the category Appearance of view
// controllers): plain custom buttons on stretchable backgrounds with a bold 12-point dark-grey
// title embossed in light yellow, each in a 40-point-high holder view set as the navigation
// item's left or right item. The buttons send the screen actions by fixed names, which the
// screen registers with the run time: "leftBarButtonClicked", "rightBarButtonClicked" and, for
// the back button of a root screen, "backBarButtonClicked"; a deeper back button pops.
//
//     UIViewControllerAppearance::setBackBarButtonItemWithTitle(self<ViewController>(), "Назад");
//
// Main-thread operations.
#pragma once

#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIViewControllerAppearance {
public:
    static constexpr const char* LeftBarButtonClicked = "leftBarButtonClicked";
    static constexpr const char* RightBarButtonClicked = "rightBarButtonClicked";
    static constexpr const char* BackBarButtonClicked = "backBarButtonClicked";
    // The tag of the image button setLeftBarButtonItemWithImage places, which the animated
    // removal fades.
    static constexpr int LeftImageButtonTag = 200;
    static constexpr double RemoveDuration = 0.3;
    static constexpr CoreGraphics::Float HolderHeight = 40;

    using Controller = std::shared_ptr<UIKit::ViewController>;
    using ButtonPtr = std::shared_ptr<UIKit::Button>;

    // A custom button in the title font: titled, 34 high and max(title width + 16, 61) wide at
    // y 4 (the title measured within 120 x 34, inset 5 from the left); untitled, the image's
    // size at y 4. The image is the normal state's, the second image the highlighted state's.
    static ButtonPtr barButtonWithTitle(std::optional<std::string> title, std::shared_ptr<UIKit::Image> image,
                                        std::shared_ptr<UIKit::Image> bgImage);
    static ButtonPtr backBarButtonWithTitle(const Controller& controller, std::string title);
    static ButtonPtr rightBarButtonWithTitle(const Controller& controller, std::string title);
    static ButtonPtr leftBarButtonWithTitle(const Controller& controller, std::string title);

    static void setBackBarButtonItemWithTitle(const Controller& controller, std::string title);
    static void setRightBarButtonItemWithTitle(const Controller& controller, std::string title);
    static void setLeftBarButtonItemWithTitle(const Controller& controller, std::string title);
    static void setLeftRoundedBarButtonItemWithTitle(const Controller& controller, std::string title);
    static void setLeftBarButtonItemWithImage(const Controller& controller,
                                              std::shared_ptr<UIKit::Image> image,
                                              std::shared_ptr<UIKit::Image> highlitedImage);
    static void setRightBarButtonItemWithImage(const Controller& controller,
                                               std::shared_ptr<UIKit::Image> image,
                                               std::shared_ptr<UIKit::Image> highlitedImage);
    // One image button per image, 3 points apart, each sending the action named at its
    // position; nothing when the lists differ in length.
    static void setRightButtonsWithImages(const Controller& controller,
                                          const std::vector<std::shared_ptr<UIKit::Image>>& images,
                                          const std::vector<std::string>& selectors);
    // Animated: the tagged image button fades in 0.3 s and the item goes when it ends.
    static void removeLeftBarButtonItemAnimated(const Controller& controller, bool animated);
    // At once, whatever the flag.
    static void removeRightBarButtonItemAnimated(const Controller& controller, bool animated);
};
