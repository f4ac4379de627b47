#include "sdk/tamblet/TambletAnalyticsEvent.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/NoDestructor.h"

#include <array>
#include <mutex>

namespace {

// One formatter for every event, made once; a formatter is not safe to share unlocked.
struct SharedFormatter {
    std::mutex mutex;
    Foundation::DateFormatter formatter;
    SharedFormatter()
    {
        formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
        formatter.setTimeZone(Foundation::TimeZone::named("UTC").value_or(Foundation::TimeZone::gmt()));
        formatter.setLocale("en_US");
    }
};

std::optional<Foundation::Value> wrapped(const char* key, Foundation::Dictionary inner)
{
    if (inner.empty())
        return std::nullopt;
    Foundation::Dictionary document;
    document.set(key, std::move(inner));
    return Foundation::Value(std::move(document));
}

} // namespace

bool TambletAnalyticsEvent::isError() const
{
    return m_errorMessage || m_errorReason || m_errorTrace;
}

std::optional<Foundation::Value> TambletAnalyticsEvent::dictionaryFromEvent() const
{
    return isError() ? dictionaryWithError() : dictionaryWithSuccess();
}

Foundation::Dictionary TambletAnalyticsEvent::innerDocument() const
{
    Foundation::Dictionary inner;
    if (m_url)
        inner.set("url", *m_url);
    if (m_start)
        inner.set("timestamp", stringFromDate(*m_start));
    if (m_status)
        inner.set("status", *m_status);
    if (m_start && m_end)
        inner.set("duration", durationFromDate(*m_start, *m_end));
    return inner;
}

std::optional<Foundation::Value> TambletAnalyticsEvent::dictionaryWithSuccess() const
{
    return wrapped("success", innerDocument());
}

std::optional<Foundation::Value> TambletAnalyticsEvent::dictionaryWithError() const
{
    Foundation::Dictionary inner = innerDocument();
    if (m_errorMessage)
        inner.set("message", *m_errorMessage);
    if (m_errorReason)
        inner.set("reason", *m_errorReason);
    if (m_errorTrace)
        inner.set("trace", *m_errorTrace);
    return wrapped("error", std::move(inner));
}

std::string TambletAnalyticsEvent::stringFromDate(Foundation::Date date)
{
    static Foundation::NoDestructor<SharedFormatter> shared;
    std::lock_guard lock(shared.get().mutex);
    return shared.get().formatter.stringFromDate(date);
}

double TambletAnalyticsEvent::durationFromDate(Foundation::Date start, Foundation::Date end)
{
    return (end.timeIntervalSinceReferenceDate() - start.timeIntervalSinceReferenceDate()) * 100;
}

std::optional<std::string> TambletAnalyticsEvent::keyForType(int32_t type)
{
    static constexpr std::array<const char*, 7> Keys = {"undefined", "init",  "fetch", "assets",
                                                        "show",      "click", "send"};
    if (type < 0 || type >= static_cast<int32_t>(Keys.size()))
        return std::nullopt;
    return Keys[static_cast<size_t>(type)];
}

std::optional<Foundation::Value> TambletAnalyticsEventInit::dictionaryFromEvent() const
{
    if (!start())
        return std::nullopt;
    Foundation::Dictionary document;
    document.set("timestamp", stringFromDate(*start()));
    return Foundation::Value(std::move(document));
}
