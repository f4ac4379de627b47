#include "platform/webkit/detail/PageTimers.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/webkit/PageTurn.h"

#include <cmath>
#include <vector>

namespace WebKit {

PageTimers::PageTimers(size_t maximumLive, std::chrono::milliseconds timePerTurn, Client client)
    : m_maximumLive(maximumLive), m_timePerTurn(timePerTurn), m_client(std::move(client))
{
}

PageTimers::~PageTimers()
{
    cancelAll();
}

bool PageTimers::start(int id, double seconds, bool repeats)
{
    if (m_timers.size() >= m_maximumLive) {
        refused();
        return false;
    }
    double due = Foundation::Clock::monotonic() + seconds;
    m_timers[id] = Entry{due, seconds, repeats};
    m_queue.emplace(due, id);
    arm();
    return true;
}

void PageTimers::cancel(int id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    m_queue.erase({it->second.due, id});
    m_timers.erase(it);
    arm();
}

void PageTimers::cancelAll()
{
    ++m_generation;
    m_timers.clear();
    m_queue.clear();
    arm();
}

void PageTimers::refused()
{
    // Once a page: a script that keeps making timers past the bound would say it every second.
    if (m_reportedRefusal)
        return;
    m_client.console("warn",
                     Foundation::format("Timer not made: the page has %zu live timers, as many as it may "
                                        "have",
                                        m_timers.size()));
    m_reportedRefusal = true;
}

// The loop holds one timer for the page, at its earliest due time. During a turn it waits for
// the turn's end: a timer made then, or one left over, is due no earlier than the end, so what
// else fell due while the page ran goes first.
void PageTimers::arm()
{
    if (m_inTurn || m_waitingForTurn)
        return;
    if (m_queue.empty()) {
        if (m_wake)
            std::exchange(m_wake, nullptr)->invalidate();
        return;
    }
    double due = m_queue.begin()->first;
    if (m_wake && m_wake->isValid() && m_wakeDue == due)
        return;
    if (m_wake)
        m_wake->invalidate();
    m_wakeDue = due;
    m_wake = Foundation::Timer::create(std::max(0.0, due - Foundation::Clock::monotonic()), false,
                                       [this, alive = std::weak_ptr<int>(m_lifetime)](Foundation::Timer&) {
                                           if (!alive.expired())
                                               runDue();
                                       });
    Foundation::RunLoop::main().addTimer(m_wake);
}

void PageTimers::runDue()
{
    m_wake.reset();
    m_inTurn = true;
    std::weak_ptr<int> alive(m_lifetime);
    uint64_t generation = m_generation;
    const PageTurn::Share share(m_timePerTurn);
    // The timers due when the turn began; those made or moved during it wait for a later one.
    double now = Foundation::Clock::monotonic();
    std::vector<std::pair<double, int>> due;
    for (const auto& entry : m_queue) {
        if (entry.first > now)
            break;
        due.push_back(entry);
    }
    bool held = false;
    for (const auto& [when, id] : due) {
        // A script that ran into its time limit (this page's or another's), or long layouts,
        // took the turn.
        held = PageTurn::isTaken();
        if (generation != m_generation || held || share.hasPassed())
            break;
        auto it = m_timers.find(id);
        if (it == m_timers.end() || it->second.due != when)
            continue; // cancelled meanwhile
        Entry timer = it->second;
        m_queue.erase({when, id});
        if (!timer.repeats)
            m_timers.erase(it);
        bool hitLimit = m_client.run(id);
        if (alive.expired())
            return;
        if (generation != m_generation)
            break;
        auto still = m_timers.find(id);
        if (hitLimit) {
            if (still != m_timers.end())
                m_timers.erase(still);
            m_client.forget(id);
            m_client.console(
                "error", Foundation::format("Timer %d cancelled: its run was stopped at the time limit", id));
        } else if (timer.repeats && still != m_timers.end()) {
            // Next run one interval on; runs missed while behind are skipped. (A one-shot timer
            // its run started again is due when that start said.)
            double after = Foundation::Clock::monotonic();
            double interval = std::max(timer.interval, 0.001);
            double next = when + interval;
            if (next <= after)
                next = when + interval * (std::floor((after - when) / interval) + 1);
            still->second.due = next;
            m_queue.emplace(next, id);
        }
    }
    m_inTurn = false;
    if (held && generation == m_generation) {
        // Woken again once the turn is free, not at every pass until then.
        m_waitingForTurn = true;
        PageTurn::whenFree([this, alive = std::weak_ptr<int>(m_lifetime)] {
            if (alive.expired())
                return;
            m_waitingForTurn = false;
            arm();
        });
    }
    arm();
}

} // namespace WebKit
