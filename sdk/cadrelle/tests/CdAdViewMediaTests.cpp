// What an ad page asks of the device through the ad view, driven from the ad's own page: a
// command URL is refused whatever it answered (the ad neither fails nor closes), a calendar
// event is saved after the user's "YES", a picture is fetched in the background from the web
// only and lands in the device's album (read back with cairo's own PNG reader), and a video
// plays in the movie player.
#include "CdAdViewFixture.h"

#include "platform/foundation/Sandbox.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/tests/MovieFixtures.h"
#include "platform/services/EventStore.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/SavedPhotosAlbum.h"
#include "testing/LogCapture.h"
#include "testing/MainLoopHeartbeat.h"
#include "testing/MemoryPeak.h"

#include <cairo.h>

#include <iostream>

using namespace CdAdViewTesting;

namespace {

class CdAdViewMediaTest : public CdAdViewTest {
protected:
    // An ad shown and ready, whose page counts the acknowledgements its bridge receives.
    std::shared_ptr<CdAdView> ready(const Ad& made)
    {
        auto view = made.controller->cdAdType() == CdAdTypeFullScreen ? made.controller->fsView()
                                                                      : made.controller->adView();
        serve("/ad", creative({}));
        load(view, "/ad");
        EXPECT_TRUE(readyRan(view));
        view->cdWebView()->stringByEvaluatingJavaScriptFromString(
            "window.acks = 0; var cdAck = mraidbridge.nativeCallComplete;"
            "mraidbridge.nativeCallComplete = function () { acks++; return cdAck.apply(this, arguments); };");
        events->names.clear();
        return view;
    }
    // The user touched the ad, then its page goes to the URL (what a person sees needs the touch).
    static void touchedCommand(const std::shared_ptr<CdAdView>& view, const std::string& url)
    {
        view->cdWebView()->notifyUserActivation();
        command(view, url);
    }
    // The ad's page goes to the URL; waits for its acknowledgement.
    static void command(const std::shared_ptr<CdAdView>& view, const std::string& url)
    {
        auto web = view->cdWebView();
        const std::string before = web->stringByEvaluatingJavaScriptFromString("acks");
        web->stringByEvaluatingJavaScriptFromString("location.href = " + WebKit::scriptLiteral(url));
        EXPECT_TRUE(RunLoop::main().runUntil(
            [&] { return web->stringByEvaluatingJavaScriptFromString("acks") != before; }, Wait))
            << url;
    }
    static std::shared_ptr<UIKit::AlertView> alert(const std::string& title)
    {
        std::shared_ptr<UIKit::AlertView> found;
        RunLoop::main().runUntil(
            [&] {
                for (const auto& shown : UIKit::AlertView::visibleAlerts())
                    if (shown->title() == title)
                        found = shown;
                return found != nullptr;
            },
            Wait);
        return found;
    }
};

} // namespace

// A command the bridge answers NO for (unknown, a video, a picture, a position without a
// superview) is refused like any other: the page never tries to load it, so a full-screen ad
// neither fails nor closes.
TEST_F(CdAdViewMediaTest, ACommandAnsweredNoNeitherFailsNorClosesAFullScreenAd)
{
    auto full = makeAd({.type = CdAdTypeFullScreen});
    auto view = ready(full);
    for (const char* url : {"mraid://frobnicate", "mraid://storePicture?uri=file%3A%2F%2F%2Fetc%2Fpasswd",
                            "mraid://playVideo?url=about%3Ablank", "ormma://phone?number=5550100"})
        command(view, url);
    Testing::ManualClock::runMainPending();
    EXPECT_EQ(events->names, std::vector<std::string>{});
    EXPECT_TRUE(full.controller->cdWindow()) << "the full-screen ad stays";
    EXPECT_EQ(full.controller->fsView(), view);
}

// A calendar event of the page is saved after the user's "YES": titled with its description,
// noted with its summary, ten minutes long when it names no end.
TEST_F(CdAdViewMediaTest, ACalendarEventSavedAfterYesLastsTenMinutesWithoutAnEnd)
{
    EventKit::EventStore::registerClasses();
    auto banner = makeAd({});
    auto view = ready(banner);
    touchedCommand(
        view,
        "mraid://calendar?eventData=" +
            escaped(R"({"description":"Премьера","summary":"Новый сезон","start":"2013-05-01T10:00:00Z",)"
                    R"("location":"Москва"})"));
    auto ask = alert("Event Status");
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->message(), "Do you wish to save calendar event?");
    EXPECT_EQ(ask->buttonTitleAtIndex(0), "NO");
    EXPECT_EQ(ask->buttonTitleAtIndex(1), "YES");
    ask->clickButtonAtIndex(1);
    clock.advanceAndRun(1);
    auto done = alert("Event Status");
    ASSERT_TRUE(done);
    EXPECT_EQ(done->message(), "Event successfully added.");

    const Array saved = EventKit::EventStore::savedEvents();
    ASSERT_EQ(saved.size(), 1u);
    const Dictionary& event = saved[0].dictionary();
    EXPECT_EQ(event["title"].stringValue(), "Премьера");
    EXPECT_EQ(event["notes"].stringValue(), "Новый сезон");
    EXPECT_EQ(event["location"].stringValue(), "Москва");
    EXPECT_EQ(event["startDate"].date().timeIntervalSince1970(), 1367402400);
    EXPECT_EQ(event["endDate"].date().timeIntervalSince1970() -
                  event["startDate"].date().timeIntervalSince1970(),
              600);
    EXPECT_EQ(event["span"].intValue(), 0);
}

TEST_F(CdAdViewMediaTest, ARefusedCalendarAccessShowsNothingAndSavesNothing)
{
    EventKit::EventStore::registerClasses();
    EventKit::EventStore::setAccessGranted(false);
    Testing::LogCapture log;
    auto view = ready(makeAd({}));
    touchedCommand(view, "mraid://calendar?eventData=" +
                             escaped(R"({"description":"d","summary":"s","start":"2013-05-01T10:00:00Z"})"));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return log.contains("error "); }, Wait));
    Testing::ManualClock::runMainPending();
    EXPECT_TRUE(UIKit::AlertView::visibleAlerts().empty());
    EXPECT_TRUE(EventKit::EventStore::savedEvents().empty());
}

// The page's picture is fetched from the web in the background and lands in the album as it was
// served; an address of another kind, a missing picture or one past the body limit ends with
// the "Error" alert and nothing stored.
TEST_F(CdAdViewMediaTest, APictureFromTheWebLandsInTheAlbumAndAnythingElseEndsWithError)
{
    auto pixels = CoreGraphics::Image::fromPixels(7, 5, std::vector<uint32_t>(35, 0xff2050c0u), false);
    const std::optional<Data> png = UIKit::ImagePNGRepresentation(UIKit::Image::imageWithCGImage(*pixels));
    ASSERT_TRUE(png);
    server.on("GET", "/poster.png",
              [text = png->toString()](const Testing::HttpRequest&, Testing::HttpResponse& w) {
                  w.setBody(text, "image/png");
              });
    server.on("GET", "/huge.png", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setGeneratedBody(64 * 1024 * 1024, Testing::HttpResponse::patternGenerator(), "image/png");
    });
    auto view = ready(makeAd({}));

    touchedCommand(view, "mraid://storePicture?uri=" + escaped(server.url("/poster.png")));
    auto success = alert("Success");
    ASSERT_TRUE(success);
    EXPECT_EQ(success->message(), "The file was saved successfully");
    const std::string path = UIKit::savedPhotosDirectory() + "/IMG_0001.PNG";
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS) << path;
    EXPECT_EQ(cairo_image_surface_get_width(surface), 7);
    EXPECT_EQ(cairo_image_surface_get_height(surface), 5);
    cairo_surface_flush(surface);
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface)) & 0xffffffu,
              0x2050c0u);
    cairo_surface_destroy(surface);
    success->clickButtonAtIndex(0);
    clock.advanceAndRun(1);

    // A picture of the device itself stays where it is.
    const std::string local = Foundation::Sandbox::temporaryDirectory() + "/local.png";
    ASSERT_TRUE(png->writeToFile(local, true));
    for (std::string uri : {"file://" + local, std::string("javascript:alert(1)"), server.url("/missing.png"),
                            server.url("/huge.png")}) {
        SCOPED_TRACE(uri);
        Testing::MemoryPeak peak;
        Testing::MainLoopHeartbeat heartbeat;
        touchedCommand(view, "mraid://storePicture?uri=" + escaped(uri));
        auto error = alert("Error");
        ASSERT_TRUE(error);
        EXPECT_EQ(error->message(), "Couldn't save file");
        EXPECT_EQ(albumSize(), 1u);
        if (peak.available()) {
            EXPECT_LT(peak.growthMb(), 40 + Testing::MemoryPeak::allocatorAllowanceMb());
        }
        std::cout << "storePicture " << uri << ": peak growth " << peak.growthMb() << " MB, longest stall "
                  << heartbeat.longestStall().count() << " s\n";
        error->clickButtonAtIndex(0);
        clock.advanceAndRun(1);
    }
}

// "playVideo" plays the page's movie in the movie player, over the application's window.
TEST_F(CdAdViewMediaTest, AVideoOfThePagePlaysInTheMoviePlayer)
{
    const std::string movie = MovieFixtures::movie(1);
    server.on("GET", "/clip.mp4", [movie](const Testing::HttpRequest& r, Testing::HttpResponse& w) {
        w.setBody(movie, "video/mp4");
        w.applyRange(r);
    });
    auto view = ready(makeAd({}));
    touchedCommand(view, "mraid://playVideo?url=" + escaped(server.url("/clip.mp4")));
    ASSERT_TRUE(view->videoWebView());
    EXPECT_EQ(view->videoWebView()->superview(), window);
    ASSERT_TRUE(
        RunLoop::main().runUntil([&] { return view->videoWebView()->moviePlayer() != nullptr; }, Wait));
    EXPECT_EQ(view->videoWebView()->moviePlayer()->contentURL(), URL::fromString(server.url("/clip.mp4")));
    Testing::ManualClock::runMainPending();
    EXPECT_EQ(events->names, std::vector<std::string>{}) << "no CdAdFailed";

    // The user leaves the movie: its black page leaves the application's window with it.
    view->videoWebView()->moviePlayer()->userExited();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !view->videoWebView()->moviePlayer(); }, Wait));
    EXPECT_FALSE(view->videoWebView()->superview());
    EXPECT_EQ(view->cdWebView()->superview(), view) << "the ad's own page stays";
}
