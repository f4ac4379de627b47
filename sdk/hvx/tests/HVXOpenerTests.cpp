#include "sdk/hvx/views/HVXOpener.h"

#include "platform/foundation/RunLoop.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/services/MessageComposeViewController.h"
#include "platform/services/StoreProductViewController.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/tests/HVXScreenFixture.h"
#include "sdk/hvx/views/detail/HVXBrowserController.h"
#include "sdk/hvx/views/detail/HVXBrowserWebView.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

using Foundation::URL;
using HVXTesting::ScreenTest;
using Events = std::vector<std::string>;
using Strings = std::vector<std::string>;

namespace {

class HVXOpenerTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        opener->setViewController(root);
        opener->setDelegateManager(manager);
        opener->setSlot(slot);
        opener->setDelegate(journal);
    }

    void TearDown() override
    {
        MessageUI::MailComposeViewController::setCanSendMail(true);
        MessageUI::MessageComposeViewController::setCanSendText(true);
        StoreKit::StoreProductViewController::unregisterClasses();
        StoreKit::StoreProductViewController::setNextLoadFails(false);
    }

    // The click trackers' peer: it answers every "/click" address.
    bool serveClicks()
    {
        clicks.onPrefix("GET", "/click", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody("ok", "text/plain");
        });
        return clicks.start();
    }

    Testing::HttpServer clicks;
    std::shared_ptr<HVXOpener> opener = std::make_shared<HVXOpener>();
    std::shared_ptr<HVXWebView> web =
        Foundation::Object::create<HVXWebView>(CoreGraphics::Rect{0, 0, 320, 50});
};

TEST_F(HVXOpenerTest, MailAndMessageLinksFillTheirComposers)
{
    opener->openEmailComposer(
        URL::fromString("mailto:ann@example.com?Subject=Hi%20there&body=Read%20me&cc=b@x.org,"
                        "c@x.org&bcc=d@x.org"));
    auto mail =
        std::dynamic_pointer_cast<MessageUI::MailComposeViewController>(root->presentedViewController());
    ASSERT_TRUE(mail);
    settle();
    EXPECT_EQ(mail->toRecipients(), Strings{"ann@example.com"});
    EXPECT_EQ(mail->subject(), "Hi there"); // keys are read in lower case
    EXPECT_EQ(mail->messageBody(), "Read me");
    EXPECT_FALSE(mail->isBodyHTML());
    EXPECT_EQ(mail->ccRecipients(), (Strings{"b@x.org", "c@x.org"}));
    EXPECT_EQ(mail->bccRecipients(), Strings{"d@x.org"});
    EXPECT_EQ(journal->events, Events{"leftApp"}) << "a composer sends no will-present nor will-leave";
    mail->finishWithResult(MessageUI::MailComposeResult::Sent);
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);

    opener->openEmailComposer(URL::fromString("mailto:bob%40example.com"));
    mail = std::dynamic_pointer_cast<MessageUI::MailComposeViewController>(root->presentedViewController());
    ASSERT_TRUE(mail);
    settle();
    EXPECT_EQ(mail->toRecipients(), Strings{"bob%40example.com"}) << "as written";
    EXPECT_EQ(mail->subject(), "");
    EXPECT_TRUE(mail->ccRecipients().empty());
    mail->finishWithResult(MessageUI::MailComposeResult::Cancelled);
    settle();

    opener->openSmsComposer(URL::fromString("sms:+15550100,+15550101?body=See%20this"));
    auto sms =
        std::dynamic_pointer_cast<MessageUI::MessageComposeViewController>(root->presentedViewController());
    ASSERT_TRUE(sms);
    settle();
    EXPECT_EQ(sms->recipients(), (Strings{"+15550100", "+15550101"}));
    EXPECT_EQ(sms->body(), "See this");
    sms->finishWithResult(MessageUI::MessageComposeResult::Sent);
    settle();

    // A device without mail still reports the leaving; one that cannot send text does nothing.
    journal->events.clear();
    MessageUI::MailComposeViewController::setCanSendMail(false);
    MessageUI::MessageComposeViewController::setCanSendText(false);
    opener->openEmailComposer(URL::fromString("mailto:ann@example.com"));
    opener->openSmsComposer(URL::fromString("sms:1"));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(journal->events, Events{"leftApp"});
}

// Each opening an ad's page asks for takes a touch of it (the web view's transient activation):
// untouched, nothing opens and nothing is pinged; one touch opens one thing once, pinging the
// click trackers once; a touch lasts two seconds; each page logs one refusal line.
TEST_F(HVXOpenerTest, AnAdPageOpensOneThingForEachTouchAndPingsItsClickTrackersOnce)
{
    ASSERT_TRUE(serveClicks());
    slot->clickURLs = {*URL::fromString(clicks.url("/click"))};
    StoreKit::StoreProductViewController::registerClasses();
    opener->setWebView(web);
    web->loadHTMLString("<p>ad</p>", URL::fromString("http://127.0.0.1:9/ad"));
    auto application = UIKit::Application::sharedApplication();
    Testing::LogCapture log;

    struct Opening {
        const char* name;
        std::function<void()> open;
    } openings[] = {
        {"leave", [&] { opener->openApp(URL::fromString("tel:5550100")); }},
        {"browser", [&] { opener->openBrowserToURL(URL::fromString("http://127.0.0.1:9/landing"), 1); }},
        {"web app", [&] { opener->openWebApp(URL::fromString("http://127.0.0.1:9/landing"), 1, false); }},
        {"markup", [&] { opener->openWebAppWithHTML("<p>x</p>", 1, false); }},
        {"expand", [&] { opener->expandToWebAppWithSupportedOrientations(1, false); }},
        {"store", [&] { opener->openInAppStore("42", URL::fromString("https://apps.example/42")); }},
        {"purchase", [&] { opener->openInAppPurchase("gems", 1); }},
        {"mail", [&] { opener->openEmailComposer(URL::fromString("mailto:ann@example.com")); }},
        {"sms", [&] { opener->openSmsComposer(URL::fromString("sms:1")); }},
    };
    auto reports = [&] {
        return std::count(journal->events.begin(), journal->events.end(), "openedInApp") +
               std::count(journal->events.begin(), journal->events.end(), "leftApp");
    };
    size_t pings = 0;
    for (const Opening& o : openings) {
        SCOPED_TRACE(o.name);
        const size_t opened = application->openedURLs().size();
        journal->events.clear();
        o.open(); // untouched
        settle();
        EXPECT_EQ(reports(), 0);
        EXPECT_EQ(root->presentedViewController(), nullptr);

        web->notifyUserActivation();
        o.open();
        o.open(); // the touch is used up
        settle();
        EXPECT_EQ(reports(), 1);
        EXPECT_EQ(application->openedURLs().size(), opened + (std::string(o.name) == "leave" ? 1 : 0));
        EXPECT_TRUE(clicks.waitForRequests(++pings, std::chrono::seconds(5)));
        if (auto shown = root->presentedViewController()) {
            if (auto screen = std::dynamic_pointer_cast<HVXViewController>(shown))
                screen->relinquishScreen();
            else
                root->dismissViewControllerAnimated(false);
            settle();
        }
    }
    EXPECT_EQ(clicks.requests().size(), std::size(openings)) << "one click ping for each touch";
    EXPECT_EQ(log.count("HVXWebView: refused"), 1u) << "one line for the page";

    // A touch older than two seconds opens nothing; a new page logs its own refusal.
    journal->events.clear();
    web->notifyUserActivation();
    clock.advance(2.1);
    opener->openApp(URL::fromString("tel:5550100"));
    EXPECT_EQ(reports(), 0);
    web->loadHTMLString("<p>next ad</p>", URL::fromString("http://127.0.0.1:9/next"));
    opener->openApp(URL::fromString("tel:5550100"));
    EXPECT_EQ(log.count("HVXWebView: refused"), 2u);
    EXPECT_TRUE(
        log.contains("HVXWebView: refused leaving the application for tel:5550100: it needs a touch "
                     "of the page, one for each opening (further refusals on this page are not logged)"));

    // Native controls (no web view) and the in-app browser's page act for the user.
    for (std::shared_ptr<HVXWebView> page :
         {std::shared_ptr<HVXWebView>(),
          std::shared_ptr<HVXWebView>(
              Foundation::Object::create<HVXBrowserWebView>(CoreGraphics::Rect{0, 0, 320, 400}))}) {
        opener->setWebView(page);
        journal->events.clear();
        opener->openEmailComposer(URL::fromString("mailto:ann@example.com"));
        EXPECT_EQ(journal->events, Events{"leftApp"});
        root->dismissViewControllerAnimated(false);
        settle();
    }
}

TEST_F(HVXOpenerTest, LeavingTheApplicationPingsReportsAndOpensOnTheNextTurn)
{
    ASSERT_TRUE(serveClicks());
    slot->clickURLs = {*URL::fromString(clicks.url("/click/1"))};
    auto application = UIKit::Application::sharedApplication();

    const size_t opened = application->openedURLs().size();
    opener->openApp(URL::fromString("itms-apps://apps.example/app/id1"));
    EXPECT_EQ(journal->events, (Events{"leftApp", "willLeave"}));
    EXPECT_TRUE(opener->didOpenAnotherApplication());
    EXPECT_EQ(application->openedURLs().size(), opened) << "the callbacks run before the application is left";
    Testing::ManualClock::runMainPending();
    ASSERT_EQ(application->openedURLs().size(), opened + 1);
    EXPECT_EQ(application->openedURLs().back().absoluteString(), "itms-apps://apps.example/app/id1");
    EXPECT_TRUE(clicks.waitForRequests(1, std::chrono::seconds(5)));
    EXPECT_EQ(clicks.requests().at(0).path, "/click/1");
}

TEST_F(HVXOpenerTest, TheBrowserNeedsAControllerAndOpensWithTheSlotAndOrientation)
{
    opener->setViewController({});
    opener->openBrowserToURL(URL::fromString("https://landing.example/"), 3);
    settle();
    EXPECT_TRUE(journal->events.empty());

    opener->setViewController(root);
    opener->openBrowserToURL(URL::fromString("https://landing.example/"), 3);
    EXPECT_EQ(journal->events, (Events{"notify willPresent", "willPresent", "openedInApp"}));
    auto browser = std::dynamic_pointer_cast<HVXBrowserController>(root->presentedViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->supportedOrientations(), 3);
    EXPECT_EQ(browser->slot(), slot);
}

TEST_F(HVXOpenerTest, APurchaseReachesTheApplicationThenTheFullScreenAdCloses)
{
    auto screen = this->screen<HVXViewController>();
    screen->presentFromViewController(root);
    settle();
    journal->events.clear();
    opener->setViewController(screen);
    opener->openInAppPurchase("com.example.gems", 3);
    EXPECT_EQ(journal->events,
              (Events{"purchase com.example.gems x3", "openedInApp", "willDismiss", "notify didDismiss"}));

    // No expansion out of a full-screen ad.
    journal->events.clear();
    opener->expandToWebAppWithSupportedOrientations(1, false);
    EXPECT_TRUE(journal->events.empty());
}

TEST_F(HVXOpenerTest, TheStoreSheetLoadsTheProductOrFallsBackToTheURL)
{
    auto application = UIKit::Application::sharedApplication();
    auto fallback = URL::fromString("https://apps.example/app/id42");
    struct Case {
        bool present;
        bool fails;
        bool sheetShown;
    } cases[] = {{false, false, false}, {true, false, true}, {true, true, false}};
    for (const Case& c : cases) {
        if (c.present)
            StoreKit::StoreProductViewController::registerClasses();
        else
            StoreKit::StoreProductViewController::unregisterClasses();
        StoreKit::StoreProductViewController::setNextLoadFails(c.fails);
        EXPECT_EQ(opener->isInAppStoreSupported(), c.present);
        const size_t opened = application->openedURLs().size();
        journal->events.clear();
        opener->openInAppStore("42", fallback);
        settle();
        auto sheet =
            std::dynamic_pointer_cast<StoreKit::StoreProductViewController>(root->presentedViewController());
        EXPECT_EQ(sheet != nullptr, c.sheetShown);
        EXPECT_EQ(application->openedURLs().size(), opened + (c.sheetShown ? 0 : 1));
        EXPECT_EQ(journal->events, (c.sheetShown ? Events{"openedInApp"} : Events{"leftApp", "willLeave"}));
        if (sheet) {
            EXPECT_EQ(sheet->loadedParameters()->get("id").integerValue(), 42);
            sheet->finish();
            settle();
            EXPECT_EQ(root->presentedViewController(), nullptr);
        }
    }
}

TEST_F(HVXOpenerTest, AComposerWaitingForAFullScreenAdGivesUpOnceTheAdIsDismissed)
{
    // A screen over another that already shows one is never presented, so it never appears.
    auto first = screen<HVXViewController>();
    first->presentFromViewController(root);
    settle();
    first->presentViewController(std::make_shared<UIKit::ViewController>(), false);
    settle();
    auto stuck = screen<HVXViewController>();
    stuck->presentFromViewController(first);
    settle();
    ASSERT_FALSE(stuck->viewDidAppear());

    opener->setViewController(stuck);
    auto composer = std::make_shared<MessageUI::MailComposeViewController>();
    std::weak_ptr<MessageUI::MailComposeViewController> waiting = composer;
    opener->presentComposerController(composer);
    composer.reset();
    clock.advanceAndRun(2);
    EXPECT_FALSE(waiting.expired()) << "still waiting for the ad's view";

    stuck->relinquishScreen();
    clock.advanceAndRun(1);
    EXPECT_TRUE(waiting.expired()) << "the retries ended";

    // A closed ad is no place for a composer, even once its view has appeared.
    auto closed = screen<HVXViewController>();
    closed->presentFromViewController(root);
    settle();
    closed->relinquishScreen();
    opener->setViewController(closed);
    auto late = std::make_shared<MessageUI::MailComposeViewController>();
    waiting = late;
    opener->presentComposerController(late);
    late.reset();
    clock.advanceAndRun(1);
    EXPECT_TRUE(waiting.expired());
    EXPECT_EQ(closed->presentedViewController(), nullptr);
}

} // namespace

namespace {

TEST(HVXInAppPurchaseTest, QuantitiesFromOneToTenAndStatusNames)
{
    struct Case {
        int64_t quantity;
        bool valid;
    } cases[] = {{-1, false}, {0, false}, {1, true}, {10, true}, {11, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(HVXInAppPurchase::quantityIsValid(c.quantity), c.valid) << c.quantity;
        HVXInAppPurchase purchase("com.example.gems", 1);
        purchase.setQuantity(c.quantity);
        EXPECT_EQ(purchase.quantity(), c.valid ? uint32_t(c.quantity) : 0u) << c.quantity;
    }
    EXPECT_EQ(HVXInAppPurchase::stringForStatus(1), "success");
    EXPECT_EQ(HVXInAppPurchase::stringForStatus(2), "cancel");
    EXPECT_EQ(HVXInAppPurchase::stringForStatus(3), "invalid product");
    EXPECT_EQ(HVXInAppPurchase::stringForStatus(0), "error");
}

} // namespace
