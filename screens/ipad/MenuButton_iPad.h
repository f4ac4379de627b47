// The button of one entry of the tablet's side menu, only ever made by a nib. A selected entry
// touched again keeps its selected image: after decoding, the selected state's image is also
// the selected-and-highlighted state's.
//
// Main-thread objects.
#pragma once

#include "platform/uikit/Button.h"

class MenuButton_iPad : public Foundation::Named<MenuButton_iPad, "MenuButton_iPad", UIKit::Button> {
public:
    MenuButton_iPad() = default;

    void initWithCoder() override;
};
