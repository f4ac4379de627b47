#include "platform/webkit/FrameTreeBudget.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/ProcessorWait.h"

namespace WebKit {

namespace {

// Entries that end within this of the last record add to it: an interval firing every
// millisecond keeps a few hundred records a window, not thousands.
constexpr std::chrono::milliseconds RecordSpan{25};
constexpr std::chrono::milliseconds MeasureEvery{10};

double seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// The window slides on the main thread's running clock, as the time in it is counted: a busy
// machine stretches neither.
using Foundation::runningNow;

} // namespace

FrameTreeBudget::FrameTreeBudget(Limits limits, Tree tree)
    : m_limits(limits), m_tree(std::move(tree)),
      m_log(std::make_shared<Foundation::RepeatedLineLimiter>(
          [name = m_tree.name] { return name ? name() : std::string("Page"); }))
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
    return seconds(m_limits.scriptTime - scriptTimeInWindow(runningNow()));
}

void FrameTreeBudget::spend(std::chrono::nanoseconds took, bool cut)
{
    if (m_spent)
        return;
    auto now = runningNow();
    if (!m_taken.empty() && now - m_taken.back().first < RecordSpan)
        m_taken.back().second += took;
    else
        m_taken.emplace_back(now, took);
    m_takenInWindow += took;
    auto taken = scriptTimeInWindow(now);
    if (!cut && taken <= m_limits.scriptTime) {
        // What an entry allocated is measured with the rest, every few milliseconds at most: an
        // interval firing every millisecond in each of many frames would otherwise measure the
        // tree thousands of times a second (each page's heap is capped at the bound meanwhile).
        if (now - m_measuredAt >= MeasureEvery) {
            m_measuredAt = now;
            memoryChanged();
        }
        return;
    }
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
    else
        memoryChanged();
}

void FrameTreeBudget::memoryChanged()
{
    if (m_spent || !m_tree.memory)
        return;
    // Reads what each page of the tree holds now; nothing is laid out or made for it.
    if (m_tree.memory() > m_limits.memoryBytes)
        spendAll(Foundation::format("its pages held more than %zu MB", m_limits.memoryBytes >> 20));
}

size_t FrameTreeBudget::memoryRoom() const
{
    if (m_spent)
        return 0;
    if (!m_tree.memory)
        return SIZE_MAX;
    const size_t held = m_tree.memory();
    return held >= m_limits.memoryBytes ? 0 : m_limits.memoryBytes - held;
}

bool FrameTreeBudget::mayHold(size_t bytes)
{
    if (bytes <= memoryRoom())
        return true;
    if (!m_spent)
        spendAll(Foundation::format("its pages held more than %zu MB", m_limits.memoryBytes >> 20));
    return false;
}

bool FrameTreeBudget::mayMakeFrame()
{
    if (!mayMakeMoreFrames())
        return false;
    ++m_framesMade;
    return true;
}

void FrameTreeBudget::pageStopped()
{
    if (m_spent || ++m_pagesStopped < m_limits.pagesStopped)
        return;
    spendAll(Foundation::format("%d of its frames had their scripts stopped", m_limits.pagesStopped));
}

void FrameTreeBudget::spendAll(const std::string& reason)
{
    m_spent = true;
    m_taken.clear();
    m_takenInWindow = {};
    if (m_tree.stop)
        m_tree.stop(reason);
}

} // namespace WebKit
