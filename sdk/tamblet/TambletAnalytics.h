// The SDK's one analytics collector: event groups hand it their documents when they end, and
// when the application enters the background or terminates it posts everything it holds, with
// the SDK's device document, to the analytics URL of the session reply, inside one background
// task, then forgets what it posted whether or not the post succeeded. Groups filed while a
// post is under way stay for the next one. Everything but the background-task count runs on
// the main thread.
//
//     TambletAnalytics::session()->setUrl(sessionUrl); // from the session reply, when started
#pragma once

#include "sdk/tamblet/TambletAnalyticsCommunicator.h"
#include "sdk/tamblet/TambletAnalyticsEventGroup.h"
#include "sdk/tamblet/TambletAnalyticsStorage.h"

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class TambletAnalytics : public Foundation::Named<TambletAnalytics, "TambletAnalytics"> {
public:
    // The process's collector, made on first call; every call makes sure it observes the
    // application's notifications.
    static std::shared_ptr<TambletAnalytics> session();

    TambletAnalytics();
    ~TambletAnalytics() override;

    // Session and analytics groups replace what was filed under their key; the others are
    // appended to the list under theirs. An empty group is dropped.
    void addEventGroup(const TambletAnalyticsEventGroup& group);
    void sendEvents();
    void storeEvents();
    void sendStoredEvents();
    void registerForNotifications();
    void resignForNotifications();
    void startBackgroudTask();
    void endBackgroudTask();
    // No timer is ever scheduled: startTimer only cancels one.
    void startTimer() { stopTimer(); }
    void stopTimer() {}
    // {"device": the device document, "events": the given events}.
    static Foundation::Dictionary dictionaryWithContextInfo(const Foundation::Dictionary& events);
    Foundation::Dictionary dictionaryWithContextInfo() const { return dictionaryWithContextInfo(m_events); }

    void applicationDidFinishLaunching() { applicationWillEnterForeground(); }
    void applicationWillEnterForeground() { startTimer(); }
    void applicationDidEnterBackground() { sendEvents(); }
    void applicationWillTerminate() { applicationDidEnterBackground(); }

    const std::optional<std::string>& url() const { return m_url; }
    void setUrl(std::optional<std::string> url);
    double sendTimeInterval() const { return m_sendTimeInterval; }
    void setSendTimeInterval(double seconds) { m_sendTimeInterval = seconds; }
    const std::shared_ptr<TambletAnalyticsStorage>& storage() const { return m_storage; }
    const std::shared_ptr<TambletAnalyticsCommunicator>& communicator() const { return m_communicator; }
    void setCommunicator(const std::shared_ptr<TambletAnalyticsCommunicator>& communicator);
    const Foundation::Dictionary& events() const { return m_events; }
    bool registered() const { return m_registered; }
    uint32_t backgroundTasksCount() const;

private:
    std::optional<std::string> m_url;
    double m_sendTimeInterval = 10.0;
    std::shared_ptr<TambletAnalyticsStorage> m_storage;
    std::shared_ptr<TambletAnalyticsCommunicator> m_communicator;
    Foundation::Dictionary m_events;
    bool m_registered = false;
    mutable std::mutex m_taskLock;
    unsigned long m_backgroundTaskID = 0; // the platform's invalid task
    uint32_t m_backgroundTasksCount = 0;
};
