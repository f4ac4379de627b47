// A tab's root screen while the tab's own screen is still to come: titled with the tab's
// name, painted "f4f5f5", with the title centred on it.
//
//     auto root = PlaceholderScreen::create(TabTitles::localized()[2]);
//
// Main-thread objects.
#pragma once

#include "toolkit/ViewControllerExtended.h"

#include <memory>
#include <string>

class PlaceholderScreen
    : public Foundation::Named<PlaceholderScreen, "PlaceholderScreen", ViewControllerExtended> {
public:
    static std::shared_ptr<PlaceholderScreen> create(std::string title);

    void viewDidLoad() override;
};
