#include "TestScreens.h"

#include "BekloftScreen.h"
#include "GridScreen.h"
#include "HvxScreen.h"

#include <algorithm>

namespace {

const TestScreen kScreens[] = {
    {"grid", "the catalogue grid: the catalogue's shows as rows of posters", &GridScreen::showInKeyWindow},
    {"bekloft", "the beta SDK's update alert for a newer build, over an empty screen",
     &BekloftScreen::showInKeyWindow},
    {"hvx", "the banner SDK's banners in the family's slot sizes and a button presenting an interstitial",
     &HvxScreen::showInKeyWindow},
};

} // namespace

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
