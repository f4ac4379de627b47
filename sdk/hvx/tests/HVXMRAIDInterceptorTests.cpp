#include "sdk/hvx/HVXJavaScriptController.h"
#include "sdk/hvx/HVXMRAIDInterceptor.h"

#include "platform/foundation/UserDefaults.h"
#include "sdk/hvx/HVXHosts.h"
#include "sdk/hvx/HVXWebView.h"

#include <gtest/gtest.h>

using namespace Foundation;

namespace {

TEST(HVXMRAIDInterceptorTest, StartsAllowedOnTheMediaHostAndKeepsThePathSetUntilAllThreeAreKnown)
{
    std::string media = HVXHosts::current().mediaOrigin;
    EXPECT_TRUE(HVXMRAIDInterceptor::isAllowed());
    EXPECT_EQ(HVXMRAIDInterceptor::bannerImplementationPath(), media + "/mraid/v1/mraid_app_banner.js");
    EXPECT_TRUE(media.starts_with("https://"));
    EXPECT_TRUE(HVXMRAIDInterceptor::urlIsAnImplementationPath(
        URL::fromString(media + "/mraid/v1/mraid_app_interstitial.js")));

    HVXMRAIDInterceptor::setBannerImplementationPath(std::nullopt);
    HVXMRAIDInterceptor::setInterstitialImplementationPath("https://m.example/i.js");
    // The set lags while a path is missing.
    EXPECT_FALSE(HVXMRAIDInterceptor::urlIsAnImplementationPath(URL::fromString("https://m.example/i.js")));
    EXPECT_TRUE(HVXMRAIDInterceptor::urlIsAnImplementationPath(
        URL::fromString(media + "/mraid/v1/mraid_app_interstitial.js")));
    HVXMRAIDInterceptor::setBannerImplementationPath("https://m.example/b.js");
    EXPECT_TRUE(HVXMRAIDInterceptor::urlIsAnImplementationPath(URL::fromString("https://m.example/i.js")));
    EXPECT_FALSE(HVXMRAIDInterceptor::urlIsAnImplementationPath(
        URL::fromString(media + "/mraid/v1/mraid_app_interstitial.js")));

    // Claims need a request in progress and a registered ad page.
    EXPECT_FALSE(HVXMRAIDInterceptor::canInitWithRequestIsEnabled());
    auto page = Object::create<HVXWebView>(CoreGraphics::Rect{0, 0, 320, 50});
    page->loadHTMLString("<p>ad</p>", URL::fromString("https://ads.example/page"));
    EXPECT_FALSE(HVXMRAIDInterceptor::canInitWithRequestIsEnabled());
    HVXMRAIDInterceptor::enableCanInitWithRequest();
    EXPECT_TRUE(HVXMRAIDInterceptor::canInitWithRequestIsEnabled());
    HVXMRAIDInterceptor::disallow();
    EXPECT_FALSE(HVXMRAIDInterceptor::canInitWithRequestIsEnabled());
    HVXMRAIDInterceptor::allow();
    HVXMRAIDInterceptor::disableCanInitWithRequest();
    EXPECT_FALSE(HVXMRAIDInterceptor::canInitWithRequestIsEnabled());
}

TEST(HVXJavaScriptControllerConstantsTest, TheScriptsConstantsSetTheMRAIDPathsAndTheStoredReportSettings)
{
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->setObject(Value("/s/old"), "bad_ad_report_path");
    defaults->setObject(Value(".old.example"), "as_domains");
    struct Case {
        std::vector<std::pair<std::string, std::string>> info;
        bool allowed;
        std::optional<std::string> banner;
        std::string reportPath;
        std::string domains;
    } cases[] = {
        {{{"mraid_disable_redirect", "1"},
          {"mraid_banner_path", "https://m.example/b.js"},
          {"as_domains", ""}},
         false,
         "https://m.example/b.js",
         "/s/old",
         ".old.example"},
        {{{"mraid_disable_redirect", "0"}, {"bad_ad_report_path", "/s/reportAd"}},
         true,
         std::nullopt,
         "/s/reportAd",
         ".old.example"},
        {{{"as_domains", ".new.example"}}, true, std::nullopt, "/s/reportAd", ".new.example"},
    };
    auto controller = HVXJavaScriptController::sharedInstance();
    for (const Case& c : cases) {
        Notification note{"loadSdkConstants", Value(), {}};
        for (const auto& [key, value] : c.info)
            note.userInfo.set(key, Value(value));
        controller->loadSdkConstants(note);
        EXPECT_EQ(HVXMRAIDInterceptor::isAllowed(), c.allowed);
        EXPECT_EQ(HVXMRAIDInterceptor::bannerImplementationPath(), c.banner); // a missing key sets none
        EXPECT_EQ(defaults->stringForKey("bad_ad_report_path"), c.reportPath);
        EXPECT_EQ(defaults->stringForKey("as_domains"), c.domains);
    }
    HVXJavaScriptController::clear();
}

} // namespace
