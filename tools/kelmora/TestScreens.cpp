#include "TestScreens.h"

#include "BekloftScreen.h"
#include "CadrelleScreen.h"
#include "GridScreen.h"
#include "HvxScreen.h"
#include "TambletScreen.h"
#include "ZorvelAdsScreen.h"
#include "app/AdPlacement.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Window.h"

#include <algorithm>

namespace {

const TestScreen kScreens[] = {
    {"grid", "the catalogue grid: the catalogue's shows as rows of posters", &GridScreen::makeRoot},
    {"bekloft", "the beta SDK's update alert for a newer build, over an empty screen",
     &BekloftScreen::makeRoot},
    {"hvx", "the banner SDK's banners in the family's slot sizes and a button presenting an interstitial",
     &HvxScreen::makeRoot},
    {"tamblet",
     "the store-promotion SDK's banner view in the family's slot size and a button showing a full-screen ad",
     &TambletScreen::makeRoot},
    {"cadrelle",
     "the rich-media SDK's banner in the family's slot size and a button showing a full-screen ad",
     &CadrelleScreen::makeRoot},
    {"zorvelads",
     "the vendor ad SDK's banner at the bottom and buttons showing its takeover, video, expandable and "
     "network ads (--ad-server URL: its ad server)",
     &ZorvelAdsScreen::makeRoot},
};

} // namespace

bool TestScreen::show() const
{
    auto window = UIKit::Application::sharedApplication()->keyWindow();
    if (!window)
        return false;
    auto root = makeRoot();
    window->setRootViewController(root);
    // Beneath the launch splash while it is still up, where the family's root would be.
    window->sendSubviewToBack(root->view());
    return true;
}

void TestScreen::installPlacement()
{
    AdPlacement::setSharedManager(std::make_shared<AdPlacement>());
}

std::span<const TestScreen> TestScreen::all()
{
    return kScreens;
}

const TestScreen* TestScreen::named(std::string_view name)
{
    auto screens = all();
    auto found =
        std::find_if(screens.begin(), screens.end(), [&](const TestScreen& s) { return name == s.name; });
    return found == screens.end() ? nullptr : &*found;
}

std::string TestScreen::names()
{
    std::string list;
    for (const TestScreen& screen : all())
        list += (list.empty() ? "" : ", ") + std::string(screen.name);
    return list;
}
