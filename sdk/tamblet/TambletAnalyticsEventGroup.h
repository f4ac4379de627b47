// The events of one session start or one full-screen unit, filed under their keys ("init",
// "fetch", ...), which reach the process's analytics collector when the group ends: its owner
// keeps it while the unit works and lets it go, and the group's destructor hands its document
// to the collector (TambletAnalytics::addEventGroup).
//
//     auto group = TambletAnalyticsEventGroupSession::eventGroup();
//     group->addEvent(TambletAnalyticsEventInit::event());
//
// The session group keeps one "init" and a "fetch" list only, the analytics group a "send" list
// only; the others keep a list of every type but init, whose single value is replaced.
#pragma once

#include "sdk/tamblet/TambletAnalyticsEvent.h"

#include "platform/foundation/Dictionary.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class TambletAnalytics;

class TambletAnalyticsEventGroup
    : public Foundation::Named<TambletAnalyticsEventGroup, "TambletAnalyticsEventGroup"> {
public:
    // A new group of this class handing itself to TambletAnalytics::session().
    template <class Self = TambletAnalyticsEventGroup> static std::shared_ptr<Self> eventGroup()
    {
        auto made = std::make_shared<Self>();
        made->setAnalyticsSession(defaultSession());
        return made;
    }

    TambletAnalyticsEventGroup() : TambletAnalyticsEventGroup(0) {}
    // Hands the group to its collector.
    ~TambletAnalyticsEventGroup() override;

    int32_t type() const { return m_type; }
    // A null event is ignored.
    void addEvent(const std::shared_ptr<TambletAnalyticsEvent>& event);
    // A copy of the filed events; nothing while none is filed.
    std::optional<Foundation::Dictionary> dictionaryFromEventGroup() const;
    static std::optional<std::string> keyForType(int32_t type);
    void save();
    void executeBlock(const std::function<void()>& block, std::mutex& lock) const;

    std::shared_ptr<TambletAnalytics> analyticsSession() const { return m_analyticsSession.lock(); }
    void setAnalyticsSession(const std::shared_ptr<TambletAnalytics>& session)
    {
        m_analyticsSession = session;
    }

protected:
    // The type is kept rather than asked of a virtual, so the destructor still knows it.
    explicit TambletAnalyticsEventGroup(int32_t type) : m_type(type) {}

private:
    static std::shared_ptr<TambletAnalytics> defaultSession();

    const int32_t m_type;
    mutable std::mutex m_eventsLock;
    Foundation::Dictionary m_events;
    std::weak_ptr<TambletAnalytics> m_analyticsSession;
};

template <int32_t Type> class TambletAnalyticsTypedEventGroup : public TambletAnalyticsEventGroup {
public:
    TambletAnalyticsTypedEventGroup() : TambletAnalyticsEventGroup(Type) {}
};

class TambletAnalyticsEventGroupSession : public TambletAnalyticsTypedEventGroup<1> {
public:
    static std::shared_ptr<TambletAnalyticsEventGroupSession> eventGroup()
    {
        return TambletAnalyticsEventGroup::eventGroup<TambletAnalyticsEventGroupSession>();
    }
};
class TambletAnalyticsEventGroupFullscreen : public TambletAnalyticsTypedEventGroup<2> {
public:
    static std::shared_ptr<TambletAnalyticsEventGroupFullscreen> eventGroup()
    {
        return TambletAnalyticsEventGroup::eventGroup<TambletAnalyticsEventGroupFullscreen>();
    }
};
class TambletAnalyticsEventGroupBanner : public TambletAnalyticsTypedEventGroup<3> {
public:
    static std::shared_ptr<TambletAnalyticsEventGroupBanner> eventGroup()
    {
        return TambletAnalyticsEventGroup::eventGroup<TambletAnalyticsEventGroupBanner>();
    }
};
class TambletAnalyticsEventGroupLink : public TambletAnalyticsTypedEventGroup<4> {
public:
    static std::shared_ptr<TambletAnalyticsEventGroupLink> eventGroup()
    {
        return TambletAnalyticsEventGroup::eventGroup<TambletAnalyticsEventGroupLink>();
    }
};
class TambletAnalyticsEventGroupPopup : public TambletAnalyticsTypedEventGroup<5> {
public:
    static std::shared_ptr<TambletAnalyticsEventGroupPopup> eventGroup()
    {
        return TambletAnalyticsEventGroup::eventGroup<TambletAnalyticsEventGroupPopup>();
    }
};
class TambletAnalyticsEventGroupAnalytic : public TambletAnalyticsTypedEventGroup<6> {
public:
    static std::shared_ptr<TambletAnalyticsEventGroupAnalytic> eventGroup()
    {
        return TambletAnalyticsEventGroup::eventGroup<TambletAnalyticsEventGroupAnalytic>();
    }
};
