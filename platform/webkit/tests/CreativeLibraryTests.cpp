// Creatives written with the libraries ad agencies use, as their authors publish them (jQuery
// 1.11.3, 2.2.4 and 3.7.1; Zepto 1.2.0 with its touch module), run to their end in the page host:
// the library loads, the creative's ready code runs its steps, jQuery's animation reaches its
// target on its timers as the clock moves, and a tap on the call to action reaches the library's
// handler (jQuery's click, Zepto's tap) while the link's own navigation is kept from happening.
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/Selector.h"
#include "testing/Creatives.h"
#include "testing/ManualClock.h"
#include "testing/TestPageClient.h"

#include <gtest/gtest.h>

using namespace WebKit;
using Testing::Creatives::Library;

namespace {

constexpr const char* CreativePageURL = "http://127.0.0.1:8080/ads/creative.html";
constexpr const char* CreativeLibraryURL = "http://127.0.0.1:8080/ads/library.js";

struct CreativeClient : TestPageClient {
    std::vector<std::string> navigations;
    void pageRequestsNavigation(Page&, const std::string& url, NavigationType, bool, bool) override
    {
        navigations.push_back(url);
    }
};

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

class CreativeLibraryTest : public ::testing::TestWithParam<Library> {};

} // namespace

TEST_P(CreativeLibraryTest, ACreativeRunsToItsEndAndATapReachesItsHandler)
{
    Library library = GetParam();
    Testing::ManualClock clock;
    CreativeClient client;
    client.resources[CreativeLibraryURL] = Testing::Creatives::script(library);
    ASSERT_FALSE(client.resources[CreativeLibraryURL].empty());
    PageSettings settings;
    settings.userAgent =
        "Mozilla/5.0 (iPhone; CPU iPhone OS 6_1 like Mac OS X) AppleWebKit/536.26 (KHTML, like "
        "Gecko) Mobile/10B141";
    Page page(client, settings);
    page.load(Testing::Creatives::page(library), CreativePageURL);
    ASSERT_TRUE(
        Foundation::RunLoop::main().runUntil([&] { return !page.isLoading(); }, std::chrono::seconds(10)));
    Testing::ManualClock::runMainPending();
    EXPECT_EQ(page.evaluate("typeof $ + ' ' + typeof $.fn").value, "function object")
        << joined(client.console);

    // The animation runs on the library's timers: half way at 200 ms, at its target after 400 ms.
    if (Testing::Creatives::isJQuery(library)) {
        clock.advanceAndRun(0.2);
        double left = std::stod("0" + page.evaluate("parseFloat($('#logo').css('left'))").value);
        EXPECT_GT(left, 50);
        EXPECT_LT(left, 200);
        clock.advanceAndRun(0.3);
    }
    EXPECT_EQ(page.evaluate("creativeReport()").value, Testing::Creatives::reportAtLoad(library))
        << joined(client.console);

    Element* cta = Selector::parse(".cta").first(page.document());
    ASSERT_NE(cta, nullptr);
    page.tap(*cta);
    clock.advanceAndRun(0.3); // Zepto tells its tap on a timer of its own
    EXPECT_EQ(page.evaluate("creativeReport()").value,
              Testing::Creatives::reportAtLoad(library) + " " + Testing::Creatives::tappedStep(library));
    EXPECT_NE(page.document().elementById("tapped"), nullptr);
    EXPECT_TRUE(client.navigations.empty()) << "the creative's handler keeps the link from opening";
    EXPECT_EQ(joined(client.console), "");
}

INSTANTIATE_TEST_SUITE_P(Libraries, CreativeLibraryTest, ::testing::ValuesIn(Testing::Creatives::All),
                         [](const ::testing::TestParamInfo<Library>& info) {
                             std::string name = Testing::Creatives::name(info.param);
                             for (char& c : name)
                                 if (c == '-' || c == '.')
                                     c = '_';
                             return name;
                         });
