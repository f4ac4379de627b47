// The twelve creatives agencies write (testing/CreativeRows.h) as the rich-media network's
// full-screen ad, on the real clock: the page comes from the network's server, the creative's
// scripts and libraries and the server it talks to from another origin. Each reaches its end
// and its server sees what browsers send it (a JSON POST after its preflight).
#include "CdAdViewFixture.h"
#include "CdFullScreenAds.h"

#include "testing/ShownCreative.h"

using namespace CdAdViewTesting;

namespace CdAdViewCreativeRowsTests {

using Testing::CreativeRows::Row;

class CdAdViewCreativeTest : public CdAdViewTest, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        CdAdViewTest::SetUp();
        Foundation::Clock::uninstallManual();
    }
    void TearDown() override
    {
        CdTesting::closeFullScreenAds();
        CdAdViewTest::TearDown();
    }
};

TEST_P(CdAdViewCreativeTest, RunsToItsEndAsAFullScreenAd)
{
    const Row& row = GetParam();
    Testing::HttpServer other;
    ASSERT_TRUE(other.start());
    Testing::CreativeRows::serve(other, row);
    serve("/ad",
          creative(
              {.width = "320", .height = "480", .body = Testing::CreativeRows::markup(row, other.origin())}));
    auto made = makeAd({.type = CdAdTypeFullScreen, .slot = {0, 0, 320, 480}});
    auto view = made.controller->fsView();
    load(view, "/ad");
    ASSERT_TRUE(readyRan(view));
    EXPECT_TRUE(Testing::CreativeRows::reachesItsEnd(*view->cdWebView(), row));
    EXPECT_EQ(Testing::CreativeRows::seen(other), row.requests);
    EXPECT_EQ(events->names, std::vector<std::string>{"CdAdReceived"});
}

INSTANTIATE_TEST_SUITE_P(Creatives, CdAdViewCreativeTest, ::testing::ValuesIn(Testing::CreativeRows::rows()),
                         Testing::CreativeRows::rowName);

} // namespace CdAdViewCreativeRowsTests
