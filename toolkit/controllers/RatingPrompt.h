// Asks the user, after enough uses of the current version, to leave a review in the
// application store. Every activation counts one use (per bundle version, in the standard user
// defaults); once this version has 30 uses, no refusal and no rating, and the platform's
// reachability says the network can be reached, a three-button alert offers the review page,
// a refusal, or a reminder after 30 more uses. No request leaves the device to decide it.
// Counting and deciding run on one serial queue of the prompt's own, so two activations never
// write the counts at the same time; the alert is shown, hidden and answered on the main thread.
// When the application resigns active the alert goes away without recording anything.
//
// The review page is a setting: the Info.plist keys "RatingPromptReviewURLTemplate" (with the
// placeholder "APP_ID") and "RatingPromptAppStoreID" override the built-in defaults.
//
//     RatingPrompt::appEnteredForeground(true); // from applicationDidBecomeActive
#pragma once

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/AlertViewDelegate.h"

#include <memory>
#include <string>

class RatingPrompt : public Foundation::Named<RatingPrompt, "RatingPrompt">, public UIKit::AlertViewDelegate {
public:
    static constexpr const char* CurrentVersionKey = "kRatingPromptCurrentVersion";
    static constexpr const char* FirstUseDateKey = "kRatingPromptFirstUseDate";
    static constexpr const char* UseCountKey = "kRatingPromptUseCount";
    static constexpr const char* SignificantEventCountKey = "kRatingPromptSignificantEventCount";
    static constexpr const char* RatedCurrentVersionKey = "kRatingPromptRatedCurrentVersion";
    static constexpr const char* DeclinedToRateKey = "kRatingPromptDeclinedToRate";
    static constexpr const char* ReminderRequestDateKey = "kRatingPromptReminderRequestDate";

    static constexpr int UsesUntilPrompt = 30;
    static constexpr int SignificantEventsUntilPrompt = 0;
    // Dates up to a day in the future still count as passed.
    static constexpr double DateTolerance = -86400;

    static constexpr const char* AlertTitle = "★★★★★";
    static constexpr const char* AlertMessage = "Понравилось приложение? Оставьте отзыв.";
    static constexpr const char* CancelButtonTitle = "Нет, Спасибо";
    static constexpr const char* RateButtonTitle = "Оставить отзыв";
    static constexpr const char* RemindButtonTitle = "Напомнить позже";

    static constexpr const char* ReviewURLTemplateInfoKey = "RatingPromptReviewURLTemplate";
    static constexpr const char* AppStoreIDInfoKey = "RatingPromptAppStoreID";
    static constexpr const char* DefaultReviewURLTemplate =
        "itms-apps://store.test/app/APP_ID?action=write-review";
    static constexpr int DefaultAppStoreID = 918273645;

    // Made once; it then hides its alert whenever the application resigns active.
    static std::shared_ptr<RatingPrompt> sharedInstance();
    RatingPrompt();

    // Counts a use on the prompt's queue and, when `canPrompt`, decides whether to ask.
    static void appEnteredForeground(bool canPrompt);
    static void appLaunched(bool canPrompt) { appEnteredForeground(canPrompt); }
    static void appLaunched() { appLaunched(true); }
    // The same, counting a significant event.
    static void userDidSignificantEvent(bool canPrompt);
    static void appWillResignActive();
    // Records the rating of this version and opens the review page (main thread).
    static void rateApp();
    // The review page: the template with "APP_ID" replaced by the store identifier.
    static std::string reviewURL();

    // Where counting and deciding run; main-thread callers wait on it with sync.
    Dispatch::Queue& countingQueue() { return *m_queue; }

    void incrementAndRate(bool canPrompt);
    void incrementSignificantEventAndRate(bool canPrompt);
    bool ratingConditionsHaveBeenMet() const;
    // The platform's reachability of the default route: reachable without a connection to
    // set up first, or over a transient connection.
    bool connectedToNetwork() const;

    // Main thread.
    void showRatingAlert();
    void hideRatingAlert();
    const std::shared_ptr<UIKit::AlertView>& ratingAlert() const { return m_ratingAlert; }
    void alertViewClickedButtonAtIndex(UIKit::AlertView& alertView, int buttonIndex) override;

private:
    enum class Counter { Uses, SignificantEvents };
    void increment(Counter counter);
    void incrementAndDecide(Counter counter, bool canPrompt);

    std::shared_ptr<Dispatch::Queue> m_queue;
    std::shared_ptr<UIKit::AlertView> m_ratingAlert;
    Foundation::NotificationCenter::Observer m_resignObserver;
};
