// What the shell's SDK test screens share: their output lines, the ad placement they stand up
// while shown, their background, title and buttons, and the button titles of an ad that loads.
#pragma once

#include "app/AdPlacement.h"
#include "app/SettingsManager.h"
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

// The full-screen ad button's titles: while the ad loads, and once it can be shown.
constexpr const char* LoadingTitle = "Загрузка…";
constexpr const char* ReadyTitle = "Показать полноэкранную рекламу";

// The screen's bold title across the view at y; answers the y below it.
double addTitle(UIKit::View& view, const std::string& text, double y);

// Where a screen lays out what follows its title.
struct Opening {
    bool tablet;  // the device is a tablet
    double width; // the view's width
    double y;     // the top of what comes under the title
};

// How an SDK screen's view starts: light grey, with its title at y 40.
Opening openScreen(UIKit::View& view, const std::string& title);

// Until the ad placement exists, stands up one that runs `start` on the screen whenever the
// settings manager has stored a settings document, and runs it at once when one was stored
// before. The placement holds the screen weakly.
template <class Screen> void startOnSettings(Screen& screen, void (Screen::*start)())
{
    AdPlacement::setSharedManager(
        std::make_shared<StartingPlacement>([weak = screen.template weakSelf<Screen>(), start] {
            if (auto self = weak.lock())
                ((*self).*start)();
        }));
    if (SettingsManager::isSettingsReceived())
        (screen.*start)();
}

// A rounded button centred in a view `width` wide at y, 44 high and at most 320 wide, its title
// shrunk to fit the phone's narrower button, disabled until the screen is ready.
std::shared_ptr<UIKit::Button> makeButton(double width, double y, const std::string& title);

// The full-screen ad button once its ad can be shown: enabled, titled ReadyTitle.
void makeReady(UIKit::Button& button);

} // namespace ScreenSupport
