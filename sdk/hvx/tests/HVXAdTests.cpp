#include "sdk/hvx/requests/detail/HVXAd.h"
#include "sdk/hvx/requests/detail/HVXAdBanner.h"
#include "sdk/hvx/requests/detail/HVXAdInterstitial.h"
#include "sdk/hvx/support/HVXViewUtilities.h"

#include "platform/uikit/Screen.h"
#include "platform/uikit/View.h"
#include "platform/uikit/Window.h"

#include <gtest/gtest.h>

using namespace Foundation;

namespace {

TEST(HVXAdTest, ReadsTheAdDictionary)
{
    auto bare = HVXAd::adWithDictionary(Dictionary{{"ad_url", "https://a.example/ad"}});
    EXPECT_EQ(bare->adURL()->absoluteString(), "https://a.example/ad");
    EXPECT_FALSE(bare->adHTML());
    EXPECT_EQ(bare->supportedOrientations(), 1);
    EXPECT_TRUE(bare->isActivationAndScrollEnabled());
    EXPECT_TRUE(HVXAdSizeEqualToSize(bare->size(), {{0, 0}, 1}));
    EXPECT_FALSE(bare->impressionURLs());

    auto inlineAd =
        HVXAd::adWithDictionary(Dictionary{{"ad_html", "<b>x</b>"},
                                           {"ad_base_url", "https://a.example/"},
                                           {"ad_url", "https://a.example/ad"},
                                           {"activation_overlay_html", ""},
                                           {"activation_overlay_base_url", "https://a.example/"},
                                           {"activation_overlay_url", "https://a.example/o"},
                                           {"impression_urls", Array{"https://t.example/1", "not a url", 7}},
                                           {"click_urls", Array{"not a url"}},
                                           {"ad_size", "728x90"},
                                           {"orientation", "landscape"},
                                           {"disable_activation_and_scroll", 1},
                                           {"debug_dialog", "dbg"}});
    EXPECT_EQ(inlineAd->adHTML(), "<b>x</b>");
    EXPECT_FALSE(inlineAd->adURL());
    EXPECT_FALSE(inlineAd->activationOverlayHTML()); // empty HTML: the fetch URL is used
    EXPECT_EQ(inlineAd->activationOverlayURL()->absoluteString(), "https://a.example/o");
    ASSERT_TRUE(inlineAd->impressionURLs());
    EXPECT_EQ(inlineAd->impressionURLs()->size(), 1u);
    EXPECT_FALSE(inlineAd->clickURLs()); // nothing readable: no list at all
    EXPECT_TRUE(HVXAdSizeEqualToSize(inlineAd->size(), kHVXAdSizeLeaderboard));
    EXPECT_EQ(inlineAd->supportedOrientations(), 3);
    EXPECT_FALSE(inlineAd->isActivationAndScrollEnabled());
    EXPECT_EQ(inlineAd->debugDialog(), "dbg");

    auto odd = HVXAd::adWithDictionary(
        Dictionary{{"orientation", "Portrait"}, {"disable_activation_and_scroll", "1"}});
    EXPECT_EQ(odd->supportedOrientations(), 1);
    EXPECT_TRUE(odd->isActivationAndScrollEnabled());
}

TEST(HVXAdTest, SubclassesReadTheirOwnNumbers)
{
    auto banner =
        HVXAdBanner::adWithDictionary(Dictionary{{"refresh_rate", 45}, {"interstitial_timeout", 9}});
    EXPECT_EQ(banner->refreshInterval(), 45);
    auto interstitial = HVXAdInterstitial::adWithDictionary(Dictionary{{"interstitial_timeout", 9.5}});
    EXPECT_EQ(interstitial->interstitialTimeout(), 9.5);
    EXPECT_EQ(HVXAdBanner::adWithDictionary(Dictionary{{"refresh_rate", "45"}})->refreshInterval(), 0);
}

TEST(HVXViewUtilitiesTest, PositionOnTheScreen)
{
    using CoreGraphics::Rect;
    auto screen = UIKit::Screen::mainScreen();
    auto window = std::make_shared<UIKit::Window>(screen->bounds());
    auto holder = std::make_shared<UIKit::View>(Rect{0, 100, 768, 200});
    auto banner = std::make_shared<UIKit::View>(Rect{10, 20, 320, 50});
    window->addSubview(holder);
    holder->addSubview(banner);
    auto position = HVXViewUtilities::positionOf(banner, screen);
    ASSERT_TRUE(position);
    EXPECT_EQ((*position)["x"], Value(10));
    EXPECT_EQ((*position)["y"], Value(120));
    EXPECT_EQ((*position)["width"], Value(320));
    EXPECT_EQ((*position)["visible"], Value(true));

    banner->setFrame(Rect{10, -200, 320, 50}); // scrolled above the top of the screen
    EXPECT_EQ((*HVXViewUtilities::positionOf(banner, screen))["visible"], Value(false));
    banner->setFrame(Rect{10, 20, 320, 50});
    banner->setHidden(true);
    EXPECT_EQ((*HVXViewUtilities::positionOf(banner, screen))["visible"], Value(false));

    EXPECT_FALSE(HVXViewUtilities::positionOf(std::make_shared<UIKit::View>(Rect{0, 0, 1, 1}), screen));
    auto loose = std::make_shared<UIKit::View>(Rect{0, 0, 100, 100});
    auto inside = std::make_shared<UIKit::View>(Rect{0, 0, 10, 10});
    loose->addSubview(inside);
    EXPECT_FALSE(HVXViewUtilities::positionOf(inside, screen)); // in no window
}

} // namespace
