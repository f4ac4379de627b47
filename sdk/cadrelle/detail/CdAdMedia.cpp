#include "sdk/cadrelle/detail/CdAdMedia.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MoviePlayerTypes.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/network/URLRequest.h"
#include "platform/runtime/Class.h"
#include "platform/services/Event.h"
#include "platform/services/EventStore.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Window.h"
#include "sdk/cadrelle/CdAdView.h"
#include "sdk/cadrelle/CdAdViewController.h"
#include "sdk/cadrelle/CdUtils.h"
#include "sdk/cadrelle/NSDate_Extended.h"

namespace {

constexpr std::chrono::seconds DefaultEventLength{600};

} // namespace

void CdAdMedia::addEventToCalenderForDate(const CdCalendarEventObject& event)
{
    if (CdUtils::iOSVersion() < 4)
        return;
    auto store = std::dynamic_pointer_cast<EventKit::EventStore>(Runtime::instantiate("EKEventStore"));
    if (!store || !Runtime::classNamed("EKEvent"))
        return;
    m_eventStore = store;
    m_event = EventKit::Event::eventWithEventStore(store);
    m_event->setTitle(event.description.value_or(""));
    m_event->setNotes(event.summary);
    // A start that does not read leaves the event without dates: the store then refuses it and
    // the user hears "Event not added.".
    std::optional<Foundation::Date> start = NSDate_Extended::parseRFC3339Date(event.start.value_or(""));
    m_event->setStartDate(start);
    if (event.end)
        m_event->setEndDate(NSDate_Extended::parseRFC3339Date(*event.end));
    else if (start)
        m_event->setEndDate(start->dateByAddingTimeInterval(double(DefaultEventLength.count())));
    if (event.location)
        m_event->setLocation(event.location);
    if (CdUtils::iOSVersion() < 6) {
        showEventAlert(m_event);
        return;
    }
    auto weak = weakSelf<CdAdMedia>();
    std::shared_ptr<EventKit::Event> asked = m_event;
    store->requestAccessToEntityType(
        EventKit::EntityType::Event, [weak, asked](bool granted, const Foundation::ErrorPtr& error) {
            if (!granted) {
                Foundation::log("error %@", error ? error->localizedDescription() : "");
                return;
            }
            Dispatch::Queue::main().async([weak, asked] {
                if (auto self = weak.lock())
                    self->showEventAlert(asked);
            });
        });
}

void CdAdMedia::showEventAlert(const std::shared_ptr<EventKit::Event>& event)
{
    if (event && m_eventStore)
        event->setCalendar(m_eventStore->defaultCalendarForNewEvents());
    auto alert = Foundation::Object::create<UIKit::AlertView>(
        "Event Status", "Do you wish to save calendar event?", m_view, "NO", std::vector<std::string>{"YES"});
    alert->setTag(EventAlertTag);
    alert->show();
}

void CdAdMedia::eventAlertAnswered(int buttonIndex)
{
    if (buttonIndex == 1 && m_eventStore && m_event) {
        const bool saved = m_eventStore->saveEvent(m_event, EventKit::Span::ThisEvent, nullptr);
        auto answer = Foundation::Object::create<UIKit::AlertView>(
            "Event Status", saved ? "Event successfully added." : "Event not added.",
            std::weak_ptr<UIKit::AlertViewDelegate>(), "Ok");
        answer->show();
    }
    m_event.reset();
    m_eventStore.reset();
}

void CdAdMedia::playVideo(const Foundation::URL& url)
{
    auto view = m_view.lock();
    auto controller = view ? view->cdAdViewController() : nullptr;
    if (!controller)
        return;
    auto player = MediaPlayer::MoviePlayerViewController::create(url);
    m_moviePlayer = player;
    auto weak = weakSelf<CdAdMedia>();
    // movieFinishedCallback:
    m_movieFinishedObserver = Foundation::NotificationCenter::defaultCenter().addObserver(
        MediaPlayer::MoviePlayerPlaybackDidFinishNotification, Foundation::Value(player->moviePlayer()),
        [weak](const Foundation::Notification&) {
            if (auto self = weak.lock())
                self->movieFinished();
        });
    view->setHidden(true);
    controller->presentMoviePlayerViewControllerAnimated(player);
    player->moviePlayer()->play();
}

void CdAdMedia::movieFinished()
{
    if (!m_moviePlayer)
        return;
    m_movieFinishedObserver.reset();
    m_moviePlayer.reset();
    auto view = m_view.lock();
    if (!view)
        return;
    if (auto controller = view->cdAdViewController())
        controller->dismissMoviePlayerViewControllerAnimated();
    view->setHidden(false);
}

// The video plays in a web view of its own over the application's window, as big as the ad's
// page: the page host hands a movie's address to the movie player.
void CdAdMedia::playVideo(const Foundation::URL& url, UIKit::WebView& webView)
{
    if (m_videoWebView)
        m_videoWebView->removeFromSuperview();
    m_videoWebView = Foundation::Object::create<UIKit::WebView>(webView.bounds());
    m_videoWebView->setBackgroundColor(UIKit::Color::blackColor());
    if (auto window = UIKit::Application::sharedApplication()->keyWindow())
        window->addSubview(m_videoWebView);
    m_videoWebView->loadRequest(Foundation::URLRequest::requestWithURL(url));
}
