// Creatives agencies write with jQuery and Zepto, as the rich-media network serves them, run to
// their end in the kit's ad view: the library comes from the creative's own server, its ready
// code and jQuery's animation run, and the user's tap on the call to action reaches the
// creative's handler, which keeps the link from opening.
#include "CdAdViewFixture.h"

#include "platform/uikit/TouchDriver.h"
#include "testing/Creatives.h"

using namespace CdAdViewTesting;

namespace CdCreativeLibrariesTests {

TEST_F(CdAdViewTest, CreativesWrittenWithTheLibrariesRunToTheirEndInTheBanner)
{
    for (auto library : Testing::Creatives::All) {
        SCOPED_TRACE(Testing::Creatives::name(library));
        std::string script = Testing::Creatives::script(library);
        server.on("GET", "/library.js", [script](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody(script, "application/javascript");
        });
        serve("/creative.html", creative({.body = Testing::Creatives::page(library)}));
        auto banner = makeAd({.type = CdAdTypeBanner});
        auto view = banner.controller->adView();
        load(view, "/creative.html");
        ASSERT_TRUE(readyRan(view));
        EXPECT_EQ(events->names, std::vector<std::string>{"CdAdReceived"});
        auto report = [&] {
            return view->cdWebView()->stringByEvaluatingJavaScriptFromString("creativeReport()");
        };
        ASSERT_TRUE(
            RunLoop::main().runUntil([&] { return report().find("ready") != std::string::npos; }, Wait));
        clock.advanceAndRun(0.5); // jQuery's animation runs its course
        EXPECT_EQ(report(), Testing::Creatives::reportAtLoad(library));

        events->names.clear();
        ASSERT_TRUE(UIKit::TouchDriver().tapLink("Купить").ok);
        clock.advanceAndRun(0.3); // Zepto tells its tap on a timer of its own
        EXPECT_EQ(report(),
                  Testing::Creatives::reportAtLoad(library) + " " + Testing::Creatives::tappedStep(library));
        EXPECT_TRUE(events->names.empty()) << "the creative kept its link from opening";
        EXPECT_FALSE(banner.controller->browserView());
        banner.ad->removeFromSuperview();
        events->names.clear();
    }
}

} // namespace CdCreativeLibrariesTests
