// What an ad page may ask of the device through its ad view: a calendar event, saved after the
// user's YES to the confirmation ("Event Status", tag 100), and video, played in a web view of
// its own over the application or by a movie player the controller presents. The ad view owns
// one, hands it the bridge's calendar and video commands and the confirmation's answer (the view
// stays the alert's delegate), and is reached back weakly: its controller presents the player,
// and the view hides while the player is up.
//
// Made by the ad view with create<T>. Main-thread object; only the calendar access's answer
// arrives elsewhere, and it is handed to the main queue.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/webview/WebView.h"
#include "sdk/cadrelle/CdCalendarEventObject.h"

#include <memory>
#include <optional>

class CdAdView;
namespace EventKit {
class Event;
class EventStore;
} // namespace EventKit
namespace MediaPlayer {
class MoviePlayerViewController;
} // namespace MediaPlayer

class CdAdMedia : public Foundation::Named<CdAdMedia, "CdAdMedia"> {
public:
    // The tag of the calendar's confirmation.
    static constexpr int EventAlertTag = 100;

    explicit CdAdMedia(std::weak_ptr<CdAdView> view) : m_view(std::move(view)) {}

    // addEventToCalenderForDate: asks the store for access, then the user.
    void addEventToCalenderForDate(const CdCalendarEventObject& event);
    // The confirmation for the event kept (its calendar set to the store's default).
    void showEventAlert(const std::shared_ptr<EventKit::Event>& event);
    // The confirmation's answer (1 is YES): the event saved and the outcome told; either way
    // the event and its store are let go.
    void eventAlertAnswered(int buttonIndex);

    // playVideo: the movie player presented by the controller, the ad view hidden meanwhile.
    void playVideo(const Foundation::URL& url);
    // playVideo:inWebView: a black web view as big as the page's, over the application's window.
    void playVideo(const Foundation::URL& url, UIKit::WebView& webView);
    const std::shared_ptr<UIKit::WebView>& videoWebView() const { return m_videoWebView; }

private:
    void movieFinished();

    std::weak_ptr<CdAdView> m_view;
    // From addEventToCalenderForDate until the confirmation is answered.
    std::shared_ptr<EventKit::EventStore> m_eventStore;
    std::shared_ptr<EventKit::Event> m_event;
    std::shared_ptr<UIKit::WebView> m_videoWebView;
    std::shared_ptr<MediaPlayer::MoviePlayerViewController> m_moviePlayer;
    std::optional<Foundation::NotificationCenter::Observer> m_movieFinishedObserver;
};
