#include "testing/RunningPage.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"

#include <cstdio>

namespace Testing {

namespace {

constexpr auto Within = std::chrono::seconds(10);
// Periods a page still running has to write a round once its view has gone.
constexpr int WatchedPeriods = 6;

} // namespace

RunningPage::RunningPage(std::string name, std::chrono::milliseconds period)
    : m_name(std::move(name)), m_period(period)
{
    // What the page's console writes, as its limiter lets it through (the page's own, or the
    // SDK's when its scripts turn the console into messages to it), but for a line that counts
    // dropped ones and quotes the first.
    const std::string written = m_name + " still running ";
    m_observer = Foundation::addLogObserver([this, written](const std::string& line) {
        if (line.find(written) != std::string::npos &&
            line.find(" were dropped; the first: ") == std::string::npos)
            ++m_rounds;
    });
}

RunningPage::~RunningPage()
{
    Foundation::removeLogObserver(m_observer);
}

std::string RunningPage::script() const
{
    return "<script>" + source() + "</script>";
}

std::string RunningPage::source() const
{
    return "var runningPage = {round: 0, started: false, start: function () {"
           "if (runningPage.started) return; runningPage.started = true; setInterval(function () {"
           "var n = ++runningPage.round, letters = '';"
           "while (n > 0) { letters = String.fromCharCode(97 + (n - 1) % 26) + letters; "
           "n = Math.floor((n - 1) / 26); }"
           "console.log('" +
           m_name + " still running ' + letters); }, " + std::to_string(m_period.count()) + "); }};";
}

std::string RunningPage::start() const
{
    return "runningPage.start();";
}

bool RunningPage::waitForRounds(size_t count) const
{
    return Foundation::RunLoop::main().runUntil([&] { return m_rounds >= count; }, Within);
}

void RunningPage::waitUntilReleased(const std::weak_ptr<Foundation::Object>& view) const
{
    Foundation::RunLoop::main().runUntil([&] { return view.expired(); }, Within);
    watch();
}

RunningPage::AfterClose RunningPage::afterClose(const std::string& name,
                                                const std::weak_ptr<Foundation::Object>& view,
                                                bool kept) const
{
    if (kept)
        watch();
    else
        waitUntilReleased(view);
    const AfterClose after{m_rounds - m_roundsAtClose, view.expired()};
    std::printf("%s: %zu rounds after the close, web view %s\n", name.c_str(), after.rounds,
                after.released ? "let go" : "kept");
    return after;
}

void RunningPage::watch() const
{
    Foundation::RunLoop::main().runUntil([] { return false; }, m_period * WatchedPeriods);
}

} // namespace Testing
