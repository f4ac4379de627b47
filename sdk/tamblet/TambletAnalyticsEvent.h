// One timed step of the SDK's own work (init, fetch, asset download, show, click, send), kept by
// an event group and written into the analytics document: made with its start time by event(),
// given its end time by complete(), and the URL, status and error facts by its recorder.
//
//     auto fetch = TambletAnalyticsEventFetch::event();
//     fetch->setUrl(url); ... fetch->setStatus(200); fetch->complete();
//     group->addEvent(fetch);
//
// Times are written in UTC as "yyyy-MM-dd HH:mm:ss"; a duration is in hundredths of a second.
#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class TambletAnalyticsEvent : public Foundation::Named<TambletAnalyticsEvent, "TambletAnalyticsEvent"> {
public:
    // A new event of this class whose start is now.
    template <class Self = TambletAnalyticsEvent> static std::shared_ptr<Self> event()
    {
        auto made = std::make_shared<Self>();
        made->setStart(Foundation::Date::now());
        return made;
    }

    virtual int32_t type() const { return 0; }
    // Whether an error message, reason or trace is set.
    virtual bool isError() const;
    void complete() { m_end = Foundation::Date::now(); }

    // The event's document: {"success": {...}} or {"error": {...}}; nothing when it would be
    // empty.
    virtual std::optional<Foundation::Value> dictionaryFromEvent() const;
    std::optional<Foundation::Value> dictionaryWithSuccess() const;
    std::optional<Foundation::Value> dictionaryWithError() const;
    static std::string stringFromDate(Foundation::Date date);
    static double durationFromDate(Foundation::Date start, Foundation::Date end);
    // The key of the given type (not this event's own); nothing for an unknown one.
    static std::optional<std::string> keyForType(int32_t type);

    const std::optional<std::string>& url() const { return m_url; }
    void setUrl(std::optional<std::string> url) { m_url = std::move(url); }
    std::optional<int64_t> status() const { return m_status; }
    void setStatus(std::optional<int64_t> status) { m_status = status; }
    std::optional<Foundation::Date> start() const { return m_start; }
    void setStart(std::optional<Foundation::Date> start) { m_start = start; }
    std::optional<Foundation::Date> end() const { return m_end; }
    void setEnd(std::optional<Foundation::Date> end) { m_end = end; }
    const std::optional<std::string>& errorMessage() const { return m_errorMessage; }
    void setErrorMessage(std::optional<std::string> message) { m_errorMessage = std::move(message); }
    const std::optional<std::string>& errorReason() const { return m_errorReason; }
    void setErrorReason(std::optional<std::string> reason) { m_errorReason = std::move(reason); }
    const std::optional<std::string>& errorTrace() const { return m_errorTrace; }
    void setErrorTrace(std::optional<std::string> trace) { m_errorTrace = std::move(trace); }

    virtual ~TambletAnalyticsEvent() = default;

private:
    Foundation::Dictionary innerDocument() const;

    std::optional<std::string> m_url;
    std::optional<int64_t> m_status;
    std::optional<Foundation::Date> m_start;
    std::optional<Foundation::Date> m_end;
    std::optional<std::string> m_errorMessage;
    std::optional<std::string> m_errorReason;
    std::optional<std::string> m_errorTrace;
};

// The start of a session or a full-screen unit: its document is {"timestamp": start} alone.
class TambletAnalyticsEventInit : public TambletAnalyticsEvent {
public:
    static std::shared_ptr<TambletAnalyticsEventInit> event()
    {
        return TambletAnalyticsEvent::event<TambletAnalyticsEventInit>();
    }
    int32_t type() const override { return 1; }
    bool isError() const override { return false; }
    std::optional<Foundation::Value> dictionaryFromEvent() const override;
};

template <int32_t Type> class TambletAnalyticsTypedEvent : public TambletAnalyticsEvent {
public:
    int32_t type() const override { return Type; }
};

class TambletAnalyticsEventFetch : public TambletAnalyticsTypedEvent<2> {
public:
    static std::shared_ptr<TambletAnalyticsEventFetch> event()
    {
        return TambletAnalyticsEvent::event<TambletAnalyticsEventFetch>();
    }
};
class TambletAnalyticsEventAsset : public TambletAnalyticsTypedEvent<3> {
public:
    static std::shared_ptr<TambletAnalyticsEventAsset> event()
    {
        return TambletAnalyticsEvent::event<TambletAnalyticsEventAsset>();
    }
};
class TambletAnalyticsEventShow : public TambletAnalyticsTypedEvent<4> {
public:
    static std::shared_ptr<TambletAnalyticsEventShow> event()
    {
        return TambletAnalyticsEvent::event<TambletAnalyticsEventShow>();
    }
};
class TambletAnalyticsEventClick : public TambletAnalyticsTypedEvent<5> {
public:
    static std::shared_ptr<TambletAnalyticsEventClick> event()
    {
        return TambletAnalyticsEvent::event<TambletAnalyticsEventClick>();
    }
};
class TambletAnalyticsEventSend : public TambletAnalyticsTypedEvent<6> {
public:
    static std::shared_ptr<TambletAnalyticsEventSend> event()
    {
        return TambletAnalyticsEvent::event<TambletAnalyticsEventSend>();
    }
};
