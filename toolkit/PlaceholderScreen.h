// A tab's root screen while the tab's own screen is still to come: titled with the tab's
// localised name, painted "f4f5f5", with the title centred on it.
//
//     auto root = PlaceholderScreen::create("News");
//
// Main-thread objects.
#pragma once

#include "toolkit/ViewControllerExtended.h"

#include <memory>
#include <string_view>

class PlaceholderScreen
    : public Foundation::Named<PlaceholderScreen, "PlaceholderScreen", ViewControllerExtended> {
public:
    // Titled with the localised text of the key.
    static std::shared_ptr<PlaceholderScreen> create(std::string_view titleKey);

    void viewDidLoad() override;
};
