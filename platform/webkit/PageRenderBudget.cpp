#include "platform/webkit/detail/PageRenderBudget.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ProcessorWait.h"

#include <algorithm>
#include <vector>

namespace WebKit {

namespace {

// Every page's budget (pages are the main thread's alone).
std::vector<PageRenderBudget*>& budgets()
{
    static Foundation::NoDestructor<std::vector<PageRenderBudget*>> s_all;
    return *s_all;
}

// The steady clock less the time this thread has waited for a processor so far.
PageRenderBudget::Duration runningTime()
{
    return Foundation::runningNow().time_since_epoch();
}

double seconds(PageRenderBudget::Duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

} // namespace

PageRenderBudget::PageRenderBudget(Duration window, std::function<void(const std::string& reason)> stop)
    : m_window(window), m_stop(std::move(stop))
{
    budgets().push_back(this);
}

PageRenderBudget::~PageRenderBudget()
{
    std::erase(budgets(), this);
}

void PageRenderBudget::leave()
{
    m_left = true;
    m_taken.clear();
}

PageRenderBudget::Duration PageRenderBudget::takenUpTo(Duration now)
{
    while (!m_taken.empty() && m_taken.front().first < now - m_window)
        m_taken.pop_front();
    Duration total{};
    for (const auto& [when, took] : m_taken)
        total += took;
    return total;
}

void PageRenderBudget::spend(Duration spent, double limit)
{
    if (m_left)
        return;
    Duration now = runningTime();
    m_taken.emplace_back(now, spent);
    PageRenderBudget* costliest = this;
    Duration total{}, most{};
    for (PageRenderBudget* budget : budgets()) {
        if (budget->m_left)
            continue;
        Duration taken = budget->takenUpTo(now);
        total += taken;
        if (taken > most) {
            most = taken;
            costliest = budget;
        }
    }
    if (seconds(total) <= limit)
        return;
    auto window = static_cast<long long>(std::chrono::round<std::chrono::seconds>(m_window).count());
    std::string reason = Foundation::format(
        "laying out and painting what its scripts changed took %.1f s within %lld s", seconds(most), window);
    if (most != total)
        reason += Foundation::format(", the most of the pages whose scripts' changes took %.1f s together",
                                     seconds(total));
    costliest->leave();
    costliest->m_stop(reason);
}

} // namespace WebKit
