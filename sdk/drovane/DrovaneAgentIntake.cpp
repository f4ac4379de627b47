// The intake: every request the instrumentation saw becomes a transaction record (within the
// per-harvest limit) and, for an HTTP error while error collection is on, an error record that
// merges with earlier ones of the same digest. Stack traces, when switched on, are captured at
// a limited rate and travel with the request's URL.
#include "sdk/drovane/DrovaneAgentInternal.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Thread.h"
#include "sdk/drovane/DVLogger.h"
#include "sdk/drovane/detail/DVRequestClassInstrumentation.h"

#include <cstdlib>
#include <execinfo.h>

namespace {

std::vector<std::string> callStackLines()
{
    void* frames[256];
    int count = backtrace(frames, 256);
    std::vector<std::string> lines;
    if (char** symbols = backtrace_symbols(frames, count)) {
        for (int i = 0; i < count; ++i)
            lines.emplace_back(symbols[i]);
        std::free(symbols);
    }
    return lines;
}

constexpr const char* IntakeMethod =
    "-[DrovaneAgentInternal noticeResponseDataForUrl:appData:andTimer:statusCode:"
    "errorCode:bytesSent:bytesReceived:responseBody:params:]";

} // namespace

bool DrovaneAgentInternal::transactionBufferFull() const
{
    std::lock_guard lock(m_dataLock);
    return int64_t(m_transactionDataList.size()) >= m_harvestTransactionCount.integerValue();
}

void DrovaneAgentInternal::dropTransaction()
{
    std::lock_guard lock(m_dataLock);
    // Past the limit every request logs this line: it is formatted again only when the limit
    // changes.
    int64_t limit = m_harvestTransactionCount.integerValue();
    if (limit != m_dropMessageLimit || m_dropMessage.empty()) {
        m_dropMessage = Foundation::format("HTTP transaction count buffer limit of %d reached", int(limit));
        m_dropMessageLimit = limit;
    }
    DVLog(2, IntakeMethod, m_dropMessage);
    m_supportability.addDroppedTransactions(1);
}

bool DrovaneAgentInternal::noticeResponseDataForUrl(
    const Foundation::URL* url, const std::optional<std::string>& appData, const DVTimer& timer,
    int32_t statusCode, int32_t errorCode, uint64_t bytesSent, uint64_t bytesReceived,
    const std::optional<Foundation::Data>& responseBody, const std::optional<Foundation::Dictionary>& params,
    std::optional<Foundation::Date> finishedAt)
{
    try {
        // The record is made only for a request the buffer keeps; past the limit the request
        // is only counted. A missing URL is refused either way (the record's maker says so).
        auto makeTransaction = [&] {
            auto transaction = DVTransactionData::create(url, DrovaneInternalUtils::carrierName(),
                                                         timer.timeElapsedInSeconds(), statusCode, errorCode,
                                                         bytesSent, bytesReceived, appData);
            if (transaction && finishedAt)
                transaction->setCreatedAt(*finishedAt);
            return transaction;
        };
        if (!url || url->absoluteString().empty()) {
            makeTransaction();
            DVLog(1, IntakeMethod, "Error in noticeResponseDataForUrl: missing or empty URL");
            return false;
        }
        if (errorCode != 0) {
            bool backgrounded;
            {
                std::lock_guard lock(m_dataLock);
                backgrounded = m_appLastBackgrounded != 0;
            }
            if (backgrounded) {
                double difference = timer.startTimeInMillis() - appBackgroundedTimeInMillis();
                if (difference < 0) {
                    DVLog(4, IntakeMethod,
                          Foundation::format("Failed connection started %.3f milliseconds before "
                                             "applicationDidEnterBackground, ignoring. %@",
                                             difference, url->absoluteStringWithoutUserInfo()));
                    return false;
                }
            }
        }
        std::lock_guard lock(m_dataLock);
        if (errorCode != 0)
            ++m_lifetimeErrorCount;
        else
            ++m_lifetimeRequestCount;
        if (transactionBufferFull()) {
            dropTransaction();
        } else if (auto transaction = makeTransaction()) {
            m_transactionDataList.push_back(std::move(transaction));
        }
        if (makesErrorRecord(statusCode)) {
            auto error = DVErrorData::create(url, uint32_t(statusCode), responseBody,
                                             getStackTraceForURL(*url), params, appData);
            if (error)
                addError(error);
        }
        return true;
    } catch (const std::exception& exception) {
        DVLog(1, IntakeMethod, Foundation::format("Error in noticeResponseDataForUrl: %@", exception.what()));
        return false;
    }
}

void DrovaneAgentInternal::handOff(Notice notice)
{
    if (auto agent = sharedInstance())
        agent->queueNotice(std::move(notice));
}

void DrovaneAgentInternal::queueNotice(Notice notice)
{
    bool schedule = false;
    bool full = false;
    {
        std::lock_guard lock(m_noticesMutex);
        m_notices.push_back(std::move(notice));
        if (!m_drainScheduled) {
            m_drainScheduled = true;
            schedule = true;
        }
        full = m_notices.size() == NoticeBatchLimit;
    }
    if (!schedule && !full)
        return;
    std::weak_ptr<DrovaneAgentInternal> weak = self<DrovaneAgentInternal>();
    auto drain = [weak] {
        if (auto agent = weak.lock())
            agent->drainNotices();
    };
    if (schedule)
        Dispatch::Queue::global(Dispatch::Priority::Low).after(NoticeBatchDelay, drain);
    if (full)
        Dispatch::Queue::global(Dispatch::Priority::Low).async(drain);
}

void DrovaneAgentInternal::drainNotices()
{
    // Under the data lock, so batches reach the intake in the order they were handed off and a
    // reader holding the lock can drain too.
    std::lock_guard lock(m_dataLock);
    if (m_drainingNotices)
        return; // a read from inside the intake: the batch under way keeps its order
    std::vector<Notice> batch;
    {
        std::lock_guard notices(m_noticesMutex);
        batch.swap(m_notices);
        m_notices.swap(m_spareNotices);
        m_drainScheduled = false;
    }
    // The emptied batch becomes the spare list, whatever way the drain ends.
    struct KeepCapacity {
        DrovaneAgentInternal& agent;
        std::vector<Notice>& batch;
        ~KeepCapacity()
        {
            batch.clear();
            std::lock_guard notices(agent.m_noticesMutex);
            if (agent.m_spareNotices.capacity() < batch.capacity())
                agent.m_spareNotices.swap(batch);
        }
    } keep{*this, batch};
    if (batch.empty())
        return;
    m_drainingNotices = true;
    // A batch past the harvest's limit logs a line for every dropped request: one write.
    Foundation::LogBurst burst;
    try {
        for (Notice& notice : batch) {
            DVInstrumentation::completeRequestLibraryNotice(notice);
            if (!notice.url && notice.urlText) {
                // A request that makes no record (a success past the buffer's limit) is only
                // counted: its URL text is not parsed.
                if (!notice.urlText->empty() && notice.errorCode == 0 &&
                    !makesErrorRecord(notice.statusCode) && transactionBufferFull()) {
                    ++m_lifetimeRequestCount;
                    dropTransaction();
                    continue;
                }
                notice.url = Foundation::URL::fromString(*notice.urlText);
            }
            noticeResponseDataForUrl(notice.url ? &*notice.url : nullptr, notice.appData, *notice.timer,
                                     notice.statusCode, notice.errorCode, notice.bytesSent,
                                     notice.bytesReceived, notice.responseBody, notice.params,
                                     notice.finishedAt);
        }
    } catch (...) {
        m_drainingNotices = false;
        throw;
    }
    m_drainingNotices = false;
}

size_t DrovaneAgentInternal::waitingNoticeCount() const
{
    std::lock_guard lock(m_noticesMutex);
    return m_notices.size();
}

void DrovaneAgentInternal::addError(const std::shared_ptr<DVErrorData>& error)
{
    if (!error)
        return;
    std::lock_guard lock(m_dataLock);
    const Foundation::Data& digest = error->hash();
    if (!m_errorDataList.empty()) {
        for (const auto& listed : m_errorDataList)
            if (listed->hash() == digest) {
                listed->incrementCount();
                return;
            }
        uint64_t limit = uint64_t(m_errorLimit.integerValue());
        if (uint64_t(m_errorDataList.size()) >= limit) {
            DVLog(
                2, "-[DrovaneAgentInternal addError:]",
                Foundation::format("HTTP error data limit of %d reached", int(m_errorLimit.integerValue())));
            m_supportability.addDroppedErrors(1);
            return;
        }
    }
    m_errorDataList.push_back(error);
}

std::string DrovaneAgentInternal::getStackTrace()
{
    bool onMain = Foundation::Thread::isMainThread();
    uint64_t limit;
    std::vector<std::string> blacklist;
    if (!m_captureNetworkStackTraces.load())
        return "";
    {
        std::lock_guard lock(m_dataLock);
        if (!m_captureNetworkStackTraces.load())
            return "";
        uint64_t& last = onMain ? m_lastUIThreadStackCapture : m_lastNonUIThreadStackCapture;
        uint64_t gap = onMain ? 500 : 20;
        uint64_t now = DV_machAbsoluteTime();
        if (last != 0) {
            uint64_t distance = now > last ? now - last : last - now;
            if (DV_machTimeToNanoseconds(distance) / 1000000 < gap)
                return "";
        }
        last = now;
        limit = uint64_t(m_stackTraceLimit.integerValue());
        blacklist = m_stackTraceBlacklist;
    }
    std::vector<std::string> lines = callStackLines();
    limit = std::min<uint64_t>(limit, lines.size());
    std::vector<std::string> kept;
    for (size_t i = 1; i < lines.size() && kept.size() < limit; ++i) {
        bool skip = false;
        for (const std::string& text : blacklist)
            if (lines[i].find(text) != std::string::npos) {
                skip = true;
                break;
            }
        if (!skip)
            kept.push_back(lines[i]);
    }
    if (kept.empty()) {
        DVLog(8, "-[DrovaneAgentInternal getStackTrace]", "All backtrace frames have been filtered.");
        return "";
    }
    std::string trace;
    for (size_t i = 0; i < kept.size(); ++i)
        trace += (i ? "\n" : "") + kept[i];
    return trace;
}

void DrovaneAgentInternal::captureStackTraceForURL(const Foundation::URL& url)
{
    std::string trace = getStackTrace();
    if (trace.empty())
        return;
    std::lock_guard lock(m_dataLock);
    auto [it, inserted] = m_stackTraces.try_emplace(url.absoluteString(), trace);
    if (!inserted && trace.size() > it->second.size())
        it->second = trace;
}

std::string DrovaneAgentInternal::getStackTraceForURL(const Foundation::URL& url)
{
    std::lock_guard lock(m_dataLock);
    auto it = m_stackTraces.find(url.absoluteString());
    if (it == m_stackTraces.end())
        return "";
    std::string trace = std::move(it->second);
    m_stackTraces.erase(it);
    return trace;
}
