#include "sdk/tamblet/TambletAnalyticsEventGroup.h"

#include "sdk/tamblet/TambletAnalytics.h"

#include <array>

namespace {

void appendTo(Foundation::Dictionary& events, const std::string& key, Foundation::Value document)
{
    Foundation::Array list;
    if (const Foundation::Value* existing = events.find(key); existing && existing->isArray())
        list = existing->array();
    list.push_back(std::move(document));
    events.set(key, Foundation::Value(std::move(list)));
}

} // namespace

std::shared_ptr<TambletAnalytics> TambletAnalyticsEventGroup::defaultSession()
{
    return TambletAnalytics::session();
}

TambletAnalyticsEventGroup::~TambletAnalyticsEventGroup()
{
    save();
}

void TambletAnalyticsEventGroup::addEvent(const std::shared_ptr<TambletAnalyticsEvent>& event)
{
    if (!event)
        return;
    int32_t type = event->type();
    std::optional<std::string> key = TambletAnalyticsEvent::keyForType(type);
    std::optional<Foundation::Value> document = event->dictionaryFromEvent();
    bool asList = false;
    if (m_type == 1) { // session: one init, a list of fetches
        if (type != 1 && type != 2)
            return;
        asList = type == 2;
    } else if (m_type == 6) { // analytics: a list of sends
        if (type != 6)
            return;
        asList = true;
    } else {
        asList = type >= 2 && type <= 6;
    }
    executeBlock(
        [&] {
            if (asList) {
                if (document)
                    appendTo(m_events, *key, std::move(*document));
            } else if (document) {
                m_events.set(key.value_or("undefined"), std::move(*document));
            } else {
                m_events.remove(key.value_or("undefined"));
            }
        },
        m_eventsLock);
}

std::optional<Foundation::Dictionary> TambletAnalyticsEventGroup::dictionaryFromEventGroup() const
{
    std::optional<Foundation::Dictionary> copy;
    executeBlock(
        [&] {
            if (!m_events.empty())
                copy = m_events;
        },
        m_eventsLock);
    return copy;
}

std::optional<std::string> TambletAnalyticsEventGroup::keyForType(int32_t type)
{
    static constexpr std::array<const char*, 7> Keys = {"undefined", "session", "fullscreens", "banners",
                                                        "links",     "popups",  "analytics"};
    if (type < 0 || type >= static_cast<int32_t>(Keys.size()))
        return std::nullopt;
    return Keys[static_cast<size_t>(type)];
}

void TambletAnalyticsEventGroup::save()
{
    if (auto session = m_analyticsSession.lock())
        session->addEventGroup(*this);
}

void TambletAnalyticsEventGroup::executeBlock(const std::function<void()>& block, std::mutex& lock) const
{
    std::lock_guard guard(lock);
    block();
}
