#include "sdk/hvx/HVXOpener.h"

#include "platform/foundation/RunLoop.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/services/MessageComposeViewController.h"
#include "platform/services/StoreProductViewController.h"
#include "sdk/hvx/HVXBrowserController.h"
#include "sdk/hvx/HVXBrowserWebView.h"
#include "sdk/hvx/HVXWebView.h"
#include "sdk/hvx/tests/HVXScreenFixture.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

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
        opener->setWebView(web);
        web->setTouched(true);
    }

    void TearDown() override
    {
        MessageUI::MailComposeViewController::setCanSendMail(true);
        MessageUI::MessageComposeViewController::setCanSendText(true);
        StoreKit::StoreProductViewController::unregisterClasses();
        StoreKit::StoreProductViewController::setNextLoadFails(false);
    }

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

TEST_F(HVXOpenerTest, AnUntouchedAdLeavesNothingAndOpensNoComposer)
{
    auto application = UIKit::Application::sharedApplication();
    const size_t opened = application->openedURLs().size();
    Testing::LogCapture log;
    web->markAdShown();
    opener->openApp(URL::fromString("itms-apps://apps.example/app/id1"));
    opener->openEmailComposer(URL::fromString("mailto:ann@example.com"));
    opener->openSmsComposer(URL::fromString("sms:1"));
    settle();
    EXPECT_EQ(application->openedURLs().size(), opened);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(journal->events.empty());
    EXPECT_FALSE(opener->didOpenAnotherApplication());
    EXPECT_EQ(log.count("the ad was not touched since it was shown"), 3u);

    // After a touch of the ad they act; the in-app browser's page is never held back.
    web->setTouched(true);
    opener->openApp(URL::fromString("itms-apps://apps.example/app/id1"));
    settle();
    EXPECT_EQ(application->openedURLs().size(), opened + 1);
    auto page = Foundation::Object::create<HVXBrowserWebView>(CoreGraphics::Rect{0, 0, 320, 400});
    opener->setWebView(page);
    opener->openEmailComposer(URL::fromString("mailto:ann@example.com"));
    EXPECT_TRUE(
        std::dynamic_pointer_cast<MessageUI::MailComposeViewController>(root->presentedViewController()));
}

TEST_F(HVXOpenerTest, LeavingTheApplicationPingsReportsAndOpensOnTheNextTurn)
{
    Testing::HttpServer server;
    server.onPrefix("GET", "/click", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody("ok", "text/plain");
    });
    ASSERT_TRUE(server.start());
    slot->clickURLs = {*URL::fromString(server.url("/click/1"))};
    auto application = UIKit::Application::sharedApplication();

    const size_t opened = application->openedURLs().size();
    opener->openApp(URL::fromString("itms-apps://apps.example/app/id1"));
    EXPECT_EQ(journal->events, (Events{"leftApp", "willLeave"}));
    EXPECT_TRUE(opener->didOpenAnotherApplication());
    EXPECT_EQ(application->openedURLs().size(), opened) << "the callbacks run before the application is left";
    Testing::ManualClock::runMainPending();
    ASSERT_EQ(application->openedURLs().size(), opened + 1);
    EXPECT_EQ(application->openedURLs().back().absoluteString(), "itms-apps://apps.example/app/id1");
    EXPECT_TRUE(server.waitForRequests(1, std::chrono::seconds(5)));
    EXPECT_EQ(server.requests().at(0).path, "/click/1");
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
