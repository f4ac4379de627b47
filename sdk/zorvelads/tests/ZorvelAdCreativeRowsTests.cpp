// The twelve creatives agencies write (testing/CreativeRows.h) as a vendor ad's creative, shown
// as a takeover of 320 x 480 on the real clock: the creative's scripts and libraries and the
// server it talks to are another origin on loopback. Each reaches its end and its server sees
// what browsers send it (a JSON POST after its preflight).
#include "platform/uikit/Window.h"
#include "platform/webview/WebView.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAdManager.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "testing/HttpServer.h"
#include "testing/ShownCreative.h"

#include "sdk/zorvelads/tests/AdEventDoubles.h"
#include "sdk/zorvelads/tests/AdManagerDoubles.h"
#include "sdk/zorvelads/tests/ShownAds.h"

#include <gtest/gtest.h>

#include <string_view>

namespace AdCreativeRowsTesting {

using Testing::CreativeRows::Row;

struct AdCreativeTest : ::testing::TestWithParam<Row> {
    Testing::HttpServer server;
    Testing::HttpServer other;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<UIKit::View> container;
    std::shared_ptr<AdManagerDoubles::Recorder> delegate = std::make_shared<AdManagerDoubles::Recorder>();
    std::shared_ptr<AdEventDoubles::Calls> calls = std::make_shared<AdEventDoubles::Calls>();
    std::shared_ptr<AdEventDoubles::Operations> operations =
        std::make_shared<AdEventDoubles::Operations>(calls);

    void SetUp() override
    {
        server.on("GET", "/mraid.js", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody("", "text/javascript");
        });
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(other.start());
        window = Foundation::Object::create<UIKit::Window>(ZorvelUtil::screenBounds());
        window->makeKeyAndVisible();
        container = std::make_shared<UIKit::View>(ZorvelUtil::screenBounds());
        window->addSubview(container);
        ZorvelAdOperations::slot().install(operations);
        ZorvelAdManager::slot().install(std::make_shared<ZorvelAdManager>());
        ZorvelAds::setAdDelegate(delegate);
    }
    void TearDown() override
    {
        ZorvelAd::removeExtAdWindow();
        ZorvelAd::removeWindow();
        ZorvelAds::setAdDelegate(nullptr);
        ZorvelAdOperations::slot().install(nullptr);
        window->setHidden(true);
    }
};

TEST_P(AdCreativeTest, RunsToItsEndAsATakeover)
{
    const Row& row = GetParam();
    // The SDK loads a frame's markup with no base address, so its page has no origin of its own
    // and no storage (SecurityError, as a browser gives an opaque origin): a cap kept in
    // localStorage cannot run in a vendor ad's page.
    if (std::string_view(row.page) == "frequency-cap.html")
        GTEST_SKIP() << "a frame's page has no origin to keep storage under";
    Testing::CreativeRows::serve(other, row);
    auto ad = ShownAds::show(
        container, ShownAds::htmlFrame("g", {}, server.url("/mraid.js"),
                                       Testing::CreativeRows::markup(row, other.origin()), "takeover"));
    ASSERT_TRUE(ad->webView());
    EXPECT_TRUE(Testing::CreativeRows::reachesItsEnd(*ad->webView(), row));
    EXPECT_EQ(Testing::CreativeRows::seen(other), row.requests);
}

INSTANTIATE_TEST_SUITE_P(Creatives, AdCreativeTest, ::testing::ValuesIn(Testing::CreativeRows::rows()),
                         Testing::CreativeRows::rowName);

} // namespace AdCreativeRowsTesting
