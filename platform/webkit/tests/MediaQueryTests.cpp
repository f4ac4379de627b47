// matchMedia's lists against a page alone: what they match follows the view, and their listeners
// (addListener, addEventListener('change'), onchange) hear a change when the view turns, once per
// change of what the list matches, with the change's `matches` and `media`.
#include "platform/webkit/Page.h"

#include "platform/webkit/Document.h"
#include "testing/ManualClock.h"
#include "testing/TestPageClient.h"

#include <gtest/gtest.h>

using namespace WebKit;

namespace {

using QueriesClient = TestPageClient;

} // namespace

TEST(MediaQueryTest, ListenersHearWhatTheListMatchesChangeWhenTheViewTurns)
{
    Testing::ManualClock clock;
    QueriesClient client;
    PageSettings settings;
    settings.viewport = {320, 480};
    settings.screen = {320, 480};
    settings.devicePixelRatio = 2;
    Page page(client, settings);
    auto run = [&](const std::string& source) {
        auto outcome = page.evaluate(source);
        EXPECT_TRUE(outcome.ok) << source << ": " << outcome.error;
        return outcome.value;
    };
    run("var heard = [];"
        "var portrait = matchMedia('(orientation: portrait)'), wide = matchMedia('(min-width: 400px)');"
        "var retina = matchMedia('(-webkit-min-device-pixel-ratio: 2)');"
        "function told(name) { return function (e) { heard.push(name + ':' + e.matches + ':' + e.media"
        "  + ':' + (this === e.target)); }; }"
        "var removed = told('removed');"
        "portrait.addListener(told('portrait')); portrait.addListener(removed); "
        "portrait.removeListener(removed);"
        "wide.addEventListener('change', told('wide')); retina.onchange = told('retina');"
        "matchMedia('(max-width: 10px)').addListener(told('never'));");
    EXPECT_EQ(run("[portrait.matches, wide.matches, retina.matches].join()"), "true,false,true");

    page.setViewport({480, 320});
    EXPECT_EQ(run("heard.join(' ')"),
              "portrait:false:(orientation: portrait):true wide:true:(min-width: 400px):true");
    EXPECT_EQ(run("[portrait.matches, wide.matches].join()"), "false,true");

    run("heard = [];");
    page.setViewport({480, 300}); // still landscape and wide: nothing changes
    EXPECT_EQ(run("heard.length"), "0");
    page.setViewport({320, 480});
    EXPECT_EQ(run("heard.join(' ')"),
              "portrait:true:(orientation: portrait):true wide:false:(min-width: 400px):true");
}
