#include "toolkit/controllers/RatingPrompt.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/network/NetworkReachability.h"
#include "platform/uikit/Application.h"

namespace {

std::string bundleVersion()
{
    return Foundation::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleVersion").stringValue();
}

double secondsSince(double secondsSince1970)
{
    return Foundation::Date::now().timeIntervalSince1970() - secondsSince1970;
}

} // namespace

std::shared_ptr<RatingPrompt> RatingPrompt::sharedInstance()
{
    static Foundation::NoDestructor<std::shared_ptr<RatingPrompt>> s_shared(std::make_shared<RatingPrompt>());
    return *s_shared;
}

RatingPrompt::RatingPrompt()
    : m_queue(Dispatch::Queue::createSerial("RatingPrompt")),
      m_resignObserver(Foundation::NotificationCenter::defaultCenter().addObserver(
          UIKit::ApplicationWillResignActiveNotification, {},
          [](const Foundation::Notification&) { RatingPrompt::appWillResignActive(); }))
{
}

void RatingPrompt::appEnteredForeground(bool canPrompt)
{
    auto prompt = sharedInstance();
    prompt->m_queue->async([prompt, canPrompt] { prompt->incrementAndRate(canPrompt); });
}

void RatingPrompt::userDidSignificantEvent(bool canPrompt)
{
    auto prompt = sharedInstance();
    prompt->m_queue->async([prompt, canPrompt] { prompt->incrementSignificantEventAndRate(canPrompt); });
}

void RatingPrompt::appWillResignActive()
{
    sharedInstance()->hideRatingAlert();
}

std::string RatingPrompt::reviewURL()
{
    auto bundle = Foundation::Bundle::mainBundle();
    Foundation::Value configuredTemplate = bundle->objectForInfoDictionaryKey(ReviewURLTemplateInfoKey);
    Foundation::Value configuredID = bundle->objectForInfoDictionaryKey(AppStoreIDInfoKey);
    std::string urlTemplate = configuredTemplate.isString() ? configuredTemplate.stringValue()
                                                            : std::string(DefaultReviewURLTemplate);
    int storeID = configuredID.isNull() ? DefaultAppStoreID : int(configuredID.intValue());
    return Foundation::replaceOccurrences(urlTemplate, "APP_ID", Foundation::format("%d", storeID));
}

void RatingPrompt::rateApp()
{
    Foundation::checkMainThread();
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    defaults->setBool(true, RatedCurrentVersionKey);
    defaults->synchronize();
    if (auto url = Foundation::URL::fromString(reviewURL()))
        UIKit::Application::sharedApplication()->openURL(*url);
}

void RatingPrompt::increment(Counter counter)
{
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    std::string version = bundleVersion();
    std::optional<std::string> tracked = defaults->stringForKey(CurrentVersionKey);
    if (!tracked) {
        defaults->setObject(Foundation::Value(version), CurrentVersionKey);
        tracked = version;
    }
    const char* countKey = counter == Counter::Uses ? UseCountKey : SignificantEventCountKey;
    if (*tracked == version) {
        if (defaults->doubleForKey(FirstUseDateKey) == 0)
            defaults->setDouble(Foundation::Date::now().timeIntervalSince1970(), FirstUseDateKey);
        defaults->setInteger(defaults->integerForKey(countKey) + 1, countKey);
    } else {
        // A new version starts over; a significant event leaves the first use to come.
        bool uses = counter == Counter::Uses;
        defaults->setObject(Foundation::Value(version), CurrentVersionKey);
        defaults->setDouble(uses ? Foundation::Date::now().timeIntervalSince1970() : 0, FirstUseDateKey);
        defaults->setInteger(uses ? 1 : 0, UseCountKey);
        defaults->setInteger(uses ? 0 : 1, SignificantEventCountKey);
        defaults->setBool(false, RatedCurrentVersionKey);
        defaults->setBool(false, DeclinedToRateKey);
        defaults->setDouble(0, ReminderRequestDateKey);
    }
    defaults->synchronize();
}

void RatingPrompt::incrementAndDecide(Counter counter, bool canPrompt)
{
    increment(counter);
    if (!canPrompt || !ratingConditionsHaveBeenMet() || !connectedToNetwork())
        return;
    std::weak_ptr<RatingPrompt> weak = self<RatingPrompt>();
    Dispatch::Queue::main().async([weak] {
        if (auto prompt = weak.lock())
            prompt->showRatingAlert();
    });
}

void RatingPrompt::incrementAndRate(bool canPrompt)
{
    incrementAndDecide(Counter::Uses, canPrompt);
}

void RatingPrompt::incrementSignificantEventAndRate(bool canPrompt)
{
    incrementAndDecide(Counter::SignificantEvents, canPrompt);
}

bool RatingPrompt::ratingConditionsHaveBeenMet() const
{
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    if (secondsSince(defaults->doubleForKey(FirstUseDateKey)) < DateTolerance)
        return false;
    if (defaults->integerForKey(UseCountKey) < UsesUntilPrompt)
        return false;
    if (defaults->integerForKey(SignificantEventCountKey) < SignificantEventsUntilPrompt)
        return false;
    if (defaults->boolForKey(DeclinedToRateKey) || defaults->boolForKey(RatedCurrentVersionKey))
        return false;
    return secondsSince(defaults->doubleForKey(ReminderRequestDateKey)) >= DateTolerance;
}

bool RatingPrompt::connectedToNetwork() const
{
    using Reachability = SystemConfiguration::NetworkReachability;
    in_addr any{};
    auto route = Reachability::createWithAddress(any);
    Reachability::Flags flags = 0;
    if (!route || !route->getFlags(flags))
        return false;
    bool reachable =
        (flags & Reachability::FlagsReachable) && !(flags & Reachability::FlagsConnectionRequired);
    return reachable || (flags & Reachability::FlagsTransientConnection);
}

void RatingPrompt::showRatingAlert()
{
    Foundation::checkMainThread();
    m_ratingAlert = std::make_shared<UIKit::AlertView>(
        AlertTitle, AlertMessage, std::static_pointer_cast<UIKit::AlertViewDelegate>(self<RatingPrompt>()),
        CancelButtonTitle, std::vector<std::string>{RateButtonTitle, RemindButtonTitle});
    m_ratingAlert->show();
}

void RatingPrompt::hideRatingAlert()
{
    Foundation::checkMainThread();
    if (m_ratingAlert && m_ratingAlert->isVisible())
        m_ratingAlert->dismissWithClickedButtonIndex(-1, false);
}

void RatingPrompt::alertViewClickedButtonAtIndex(UIKit::AlertView&, int buttonIndex)
{
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    switch (buttonIndex) {
    case 0:
        defaults->setBool(true, DeclinedToRateKey);
        defaults->synchronize();
        break;
    case 1:
        rateApp();
        break;
    case 2:
        defaults->setInteger(0, UseCountKey);
        defaults->synchronize();
        break;
    default:
        break;
    }
}
