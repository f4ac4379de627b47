// The rating prompt: the decision over uses, dates, refusal, rating and reminder; counting on
// its own queue; the alert's three buttons; the alert hidden on resigning active.
#include "toolkit/controllers/RatingPrompt.h"

#include "toolkit/ToolkitParts.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/network/NetworkReachability.h"
#include "platform/uikit/Application.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

namespace {

using Reachability = SystemConfiguration::NetworkReachability;

std::shared_ptr<Foundation::UserDefaults> promptDefaults()
{
    return Foundation::UserDefaults::standardUserDefaults();
}

class RatingPromptTest : public ::testing::Test {
protected:
    void SetUp() override { Reachability::setOverride(Reachability::FlagsReachable); }
    void TearDown() override { Reachability::setOverride(std::nullopt); }

    // `count` activations, each counted before the next; then the main thread's turn.
    void activate(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            RatingPrompt::appEnteredForeground(true);
        RatingPrompt::sharedInstance()->countingQueue().sync([] {});
        Testing::ManualClock::runMainPending();
    }
    bool alertShown() const
    {
        auto alert = RatingPrompt::sharedInstance()->ratingAlert();
        return alert && alert->isVisible();
    }
    int64_t uses() const { return promptDefaults()->integerForKey(RatingPrompt::UseCountKey); }
    void press(int button)
    {
        RatingPrompt::sharedInstance()->ratingAlert()->clickButtonAtIndex(button);
        m_clock.advanceAndRun(1);
    }

    Testing::ManualClock m_clock;
};

TEST_F(RatingPromptTest, DecidesFromUsesDatesRefusalRatingAndReminder)
{
    const double now = Foundation::Date::now().timeIntervalSince1970();
    const double day = 86400;
    struct DecisionCase {
        const char* what;
        int64_t uses;
        double firstUse;
        double reminder;
        bool declined, rated;
        bool expected;
    };
    const DecisionCase cases[] = {
        {"29 uses", 29, now, 0, false, false, false},
        {"30 uses", 30, now, 0, false, false, true},
        {"declined", 40, now, 0, true, false, false},
        {"rated", 40, now, 0, false, true, false},
        {"first use two days ahead", 30, now + 2 * day, 0, false, false, false},
        {"first use a day ahead", 30, now + day, 0, false, false, true},
        {"reminder two days ahead", 30, now, now + 2 * day, false, false, false},
        {"reminder yesterday", 30, now, now - day, false, false, true},
    };
    auto defaults = promptDefaults();
    for (const DecisionCase& c : cases) {
        defaults->setInteger(c.uses, RatingPrompt::UseCountKey);
        defaults->setDouble(c.firstUse, RatingPrompt::FirstUseDateKey);
        defaults->setDouble(c.reminder, RatingPrompt::ReminderRequestDateKey);
        defaults->setBool(c.declined, RatingPrompt::DeclinedToRateKey);
        defaults->setBool(c.rated, RatingPrompt::RatedCurrentVersionKey);
        EXPECT_EQ(RatingPrompt::sharedInstance()->ratingConditionsHaveBeenMet(), c.expected) << c.what;
    }
}

TEST_F(RatingPromptTest, CountsEveryActivationOnOneQueue)
{
    activate(100);
    EXPECT_EQ(uses(), 100) << "no count lost to a racing write";
    EXPECT_EQ(promptDefaults()->stringForKey(RatingPrompt::CurrentVersionKey), "1.0.0");
    EXPECT_EQ(promptDefaults()->doubleForKey(RatingPrompt::FirstUseDateKey),
              Foundation::Date::now().timeIntervalSince1970());
}

TEST_F(RatingPromptTest, TheApplicationsActivationsReachItThroughTheToolkitsParts)
{
    AppParts::setSharedParts(std::make_shared<ToolkitParts>());
    AppParts::sharedParts()->appEnteredForeground(true);
    AppParts::sharedParts()->appEnteredForeground(false);
    activate(0);
    EXPECT_EQ(uses(), 2);
}

TEST_F(RatingPromptTest, AsksAtTheThirtiethOnlineActivation)
{
    activate(29);
    EXPECT_FALSE(alertShown());
    Reachability::setOverride(Reachability::Flags(0));
    activate();
    EXPECT_FALSE(alertShown()) << "offline at 30";
    Reachability::setOverride(Reachability::FlagsReachable | Reachability::FlagsConnectionRequired);
    activate();
    EXPECT_FALSE(alertShown()) << "a connection still to be set up is no network";
    Reachability::setOverride(Reachability::FlagsReachable);
    RatingPrompt::appEnteredForeground(false);
    activate(0);
    EXPECT_FALSE(alertShown()) << "counted without asking";
    activate();
    ASSERT_TRUE(alertShown());
    EXPECT_EQ(uses(), 33);
    auto alert = RatingPrompt::sharedInstance()->ratingAlert();
    EXPECT_EQ(alert->title(), "★★★★★");
    EXPECT_EQ(alert->message(), "Понравилось приложение? Оставьте отзыв.");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "Нет, Спасибо");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "Оставить отзыв");
    EXPECT_EQ(alert->buttonTitleAtIndex(2), "Напомнить позже");
}

TEST_F(RatingPromptTest, RemindLaterStartsTheCountAgain)
{
    activate(30);
    ASSERT_TRUE(alertShown());
    press(2);
    EXPECT_EQ(uses(), 0);
    activate(29);
    EXPECT_FALSE(alertShown());
    activate();
    EXPECT_TRUE(alertShown());
}

TEST_F(RatingPromptTest, NoThanksHoldsUntilTheVersionChanges)
{
    activate(30);
    press(0);
    EXPECT_TRUE(promptDefaults()->boolForKey(RatingPrompt::DeclinedToRateKey));
    activate(40);
    EXPECT_FALSE(alertShown());

    // The counts belong to an older version: the update starts them over.
    promptDefaults()->setObject(Foundation::Value("0.9"), RatingPrompt::CurrentVersionKey);
    activate();
    EXPECT_EQ(uses(), 1);
    EXPECT_FALSE(promptDefaults()->boolForKey(RatingPrompt::DeclinedToRateKey));
    activate(29);
    EXPECT_TRUE(alertShown());
}

TEST_F(RatingPromptTest, RateOpensTheReviewPageAndEndsThePromptForTheVersion)
{
    activate(30);
    press(1);
    EXPECT_TRUE(promptDefaults()->boolForKey(RatingPrompt::RatedCurrentVersionKey));
    const auto& opened = UIKit::Application::sharedApplication()->openedURLs();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].absoluteString(), "itms-apps://store.test/app/918273645?action=write-review");
    activate(5);
    EXPECT_FALSE(alertShown());
}

TEST_F(RatingPromptTest, ResigningActiveHidesTheAlertAndRecordsNothing)
{
    activate(30);
    ASSERT_TRUE(alertShown());
    Foundation::Dictionary before = promptDefaults()->dictionaryRepresentation();
    Foundation::NotificationCenter::defaultCenter().post(UIKit::ApplicationWillResignActiveNotification);
    EXPECT_FALSE(alertShown());
    EXPECT_EQ(promptDefaults()->dictionaryRepresentation(), before);
    activate();
    EXPECT_TRUE(alertShown()) << "it comes back at the next activation";
}

} // namespace
