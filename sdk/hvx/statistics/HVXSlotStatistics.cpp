#include "sdk/hvx/statistics/HVXSlotStatistics.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/String.h"
#include "platform/foundation/UserDefaults.h"
#include "sdk/hvx/HVXHosts.h"
#include "sdk/hvx/requests/HVXRequestSignals.h"
#include "sdk/hvx/support/HVXNetworkUtilities.h"

#include <cmath>

namespace {

std::optional<std::string> joined(const Foundation::Value& list)
{
    if (!list.isArray())
        return std::nullopt;
    std::vector<std::string> texts;
    for (const Foundation::Value& element : list.array())
        texts.push_back(element.stringValue());
    return Foundation::componentsJoinedByString(texts, ",");
}

} // namespace

void HVXSlotStatistics::setIdentifier(const std::string& identifier)
{
    m_identifier = identifier;
    m_statistics->setIdentifier(identifier);
    m_timingMgr->setIdentifier(identifier);
}

std::optional<Foundation::Dictionary> HVXSlotStatistics::parameters()
{
    Foundation::Dictionary parameters;
    auto click = timingNamed("pcl");
    if (!click)
        removeTimingNamed("ppcl");
    uint64_t replacement = 0;
    if (m_statistics->contains("pclb") && click) {
        Foundation::Value date = click->valueForKey("date");
        if (date.isDate())
            replacement =
                uint64_t(std::fabs(Foundation::Clock::now() - date.date().timeIntervalSince1970()) * 1000);
    }
    if (click)
        click->removeValueForKey("date");
    for (const std::string& name : allTimingNames()) {
        auto timing = timingNamed(name);
        if (!timing)
            continue;
        if (timing->elapsedMilliseconds() != 0)
            parameters.set(name, timing->elapsedMillisecondsString());
        for (const auto& [key, value] : timing->keysAndValues())
            parameters.set(key, value);
        removeTimingNamed(name);
    }
    if (replacement != 0)
        parameters.set("pcl", replacement);
    for (const std::string& name : allCounterNames()) {
        Foundation::Value value = m_statistics->numberForKey(name);
        if (value.longLongValue() != 0)
            parameters.set(name, value);
        resetParameterCount(name);
    }
    return parameters;
}

Foundation::URL HVXSlotStatistics::updateStatsAndReturnSpamClickURL(const Foundation::URL& url)
{
    if (Foundation::asciiLowercase(url.scheme().value_or("")) == "gmsg" ||
        url.absoluteString() == "about:blank")
        return url;
    incrementClickCount();
    startTimingNamed("pcl", true);
    endTimingNamed("ppcl");
    auto click = timingNamed("pcl");
    if (auto ticket = HVXNetworkUtilities::getImpressionTicketFromUrlPath(url.path()))
        click->setValue(*ticket, "pit");
    if (!url.query() || url.query()->empty() || !isHarlundAdUrl(url))
        return url;
    click->setValue(Foundation::Date::now(), "date");
    auto ai = HVXNetworkUtilities::parameterValueForKey("ai", url);
    if (ai && !ai->empty()) {
        std::string signal;
        if (HVXSignalRoutineClickEntry(*ai, signal) == 1)
            if (auto signed_ = HVXNetworkUtilities::appendQueryKey(signal, std::nullopt, url))
                return *signed_;
    }
    return url;
}

bool HVXSlotStatistics::isHarlundAdUrl(const Foundation::URL& url)
{
    std::string domains =
        Foundation::UserDefaults::standardUserDefaults()->stringForKey("as_domains").value_or("");
    if (domains.empty())
        domains = HVXHosts::current().clickDomains;
    std::string host = url.host().value_or("");
    for (const std::string& suffix : Foundation::componentsSeparatedByString(domains, ","))
        if (!suffix.empty() && Foundation::hasSuffix(host, suffix))
            return true;
    return false;
}

void HVXSlotStatistics::startTimingAdapter()
{
    startTimingNamed("adapter", true);
}

void HVXSlotStatistics::endTimingAdapterWithExitCode(int32_t exitCode)
{
    endTimingNamed("adapter");
    auto timing = timingNamed("adapter");
    m_statistics->appendValue(timing ? timing->elapsedMillisecondsString() : "0", "adapter_duration");
    m_statistics->appendValue(std::to_string((unsigned long)(long)exitCode), "adapter_exit");
}

void HVXSlotStatistics::resetTimingAdapters()
{
    m_statistics->removeObjectForKey("adapter_duration");
    m_statistics->removeObjectForKey("adapter_exit");
}

std::optional<std::string> HVXSlotStatistics::adapterExitCodesParameter() const
{
    return joined(m_statistics->arrayForKey("adapter_exit"));
}

std::optional<std::string> HVXSlotStatistics::adapterDurationsParameter() const
{
    return joined(m_statistics->arrayForKey("adapter_duration"));
}
