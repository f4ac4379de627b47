// The twelve creatives agencies write (testing/CreativeRows.h) as the full-screen web ad's page,
// served by the demo's promotion server, on the real clock: the creative's scripts and libraries
// and the server it talks to are another origin on loopback. The ad is shown, each creative
// reaches its end and its server sees what browsers send it (a JSON POST after its preflight).
#include "sdk/tamblet/TambletFullscreen.h"
#include "sdk/tamblet/TambletWebViewController.h"

#include "platform/webview/WebView.h"
#include "testing/HttpServer.h"
#include "testing/ShownCreative.h"

#include "sdk/tamblet/tests/TambletUnitFixture.h"

using Demo::Promotion::AdKind;

namespace TambletUnitTesting {

using Testing::CreativeRows::Row;

class TambletCreativeTest : public UnitTest, public ::testing::WithParamInterface<Row> {};

TEST_P(TambletCreativeTest, RunsToItsEndAsAFullScreenWebAd)
{
    const Row& row = GetParam();
    Testing::HttpServer other;
    ASSERT_TRUE(other.start());
    Testing::CreativeRows::serve(other, row);
    promotion().setAdKind(AdKind::Web);
    promotion().setPageMarkup(Testing::CreativeRows::markup(row, other.origin()));

    auto unit = TambletAds::session()->fullscreen();
    unit->setDelegate(journal);
    unit->showAd();
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
        [&] { return unit->viewController() && manager->showingFullscreenAd(); }, std::chrono::seconds(30)))
        << "never shown: " << ::testing::PrintToString(journal->events);
    EXPECT_TRUE(Testing::CreativeRows::reachesItsEnd(*unit->viewController()->model()->webview, row));
    EXPECT_EQ(Testing::CreativeRows::seen(other), row.requests);
    unit->viewController()->adCloseButtonClicked();
}

INSTANTIATE_TEST_SUITE_P(Creatives, TambletCreativeTest, ::testing::ValuesIn(Testing::CreativeRows::rows()),
                         Testing::CreativeRows::rowName);

} // namespace TambletUnitTesting
