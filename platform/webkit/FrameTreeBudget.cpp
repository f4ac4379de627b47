#include "platform/webkit/FrameTreeBudget.h"

#include "platform/foundation/Format.h"

namespace WebKit {

namespace {

// Entries that end within this of the last record add to it: an interval firing every
// millisecond keeps a few hundred records a window, not thousands.
constexpr std::chrono::milliseconds RecordSpan{25};

double seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

} // namespace

FrameTreeBudget::FrameTreeBudget(Limits limits, std::function<void(const std::string& reason)> stop)
    : m_limits(limits), m_stop(std::move(stop))
{
}

FrameTreeBudget::Clock::duration FrameTreeBudget::scriptTimeInWindow(Clock::time_point now)
{
    while (!m_taken.empty() && m_taken.front().first < now - m_limits.scriptWindow) {
        m_takenInWindow -= m_taken.front().second;
        m_taken.pop_front();
    }
    return m_takenInWindow;
}

double FrameTreeBudget::secondsLeft()
{
    if (m_spent)
        return 0;
    return seconds(m_limits.scriptTime - scriptTimeInWindow(Clock::now()));
}

void FrameTreeBudget::spend(std::chrono::nanoseconds took, bool cut)
{
    if (m_spent)
        return;
    auto now = Clock::now();
    if (!m_taken.empty() && now - m_taken.back().first < RecordSpan)
        m_taken.back().second += took;
    else
        m_taken.emplace_back(now, took);
    m_takenInWindow += took;
    auto taken = scriptTimeInWindow(now);
    if (!cut && taken <= m_limits.scriptTime)
        return;
    spendAll(Foundation::format("its pages' scripts took their share of %g s of the main thread within %g s",
                                seconds(m_limits.scriptTime), seconds(m_limits.scriptWindow)));
}

void FrameTreeBudget::loaded(size_t bytes)
{
    if (m_spent)
        return;
    m_loadedBytes += bytes;
    if (m_loadedBytes > m_limits.loadBytes)
        spendAll(Foundation::format("its pages loaded more than %zu MB", m_limits.loadBytes >> 20));
}

void FrameTreeBudget::pageStopped()
{
    if (m_spent || ++m_pagesStopped < PagesStoppedBeforeTheTree)
        return;
    spendAll(Foundation::format("%d of its frames had their scripts stopped", PagesStoppedBeforeTheTree));
}

void FrameTreeBudget::spendAll(const std::string& reason)
{
    m_spent = true;
    m_taken.clear();
    m_takenInWindow = {};
    if (m_stop)
        m_stop(reason);
}

} // namespace WebKit
