// What the shell's SDK test screens share: their output lines, the ad placement they stand up
// while shown, and their title and button.
#pragma once

#include "app/AdPlacement.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ScreenSupport {

// "kelmora: <sdk> <line>", written out at once, so what a screen's ads do can be followed as it
// happens.
void tell(const char* sdk, const std::string& line);

// The ad placement while a screen is up: it records what it is asked, as the placement that
// places no ads does, and tells the screen whenever a settings document has been stored.
class StartingPlacement : public AdPlacement {
public:
    explicit StartingPlacement(std::function<void()> settingsStored)
        : m_settingsStored(std::move(settingsStored))
    {
    }
    void updateADSforName(const std::optional<std::string>& name) override;

private:
    std::function<void()> m_settingsStored;
};

// The screen's bold title across the view at y; answers the y below it.
double addTitle(UIKit::View& view, const std::string& text, double y);

// A rounded button centred in a view `width` wide at y, 44 high and at most 320 wide, its title
// shrunk to fit the phone's narrower button, disabled until the screen is ready.
std::shared_ptr<UIKit::Button> makeButton(double width, double y, const std::string& title);

} // namespace ScreenSupport
