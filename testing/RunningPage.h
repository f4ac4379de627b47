// A page that keeps going until it is stopped, and what a test reads of it once its owner closed
// it, dismissed it, replaced it or let it go. The script put into the creative waits until the
// test starts it (start() evaluated in the page); from then on the page writes a console line
// every period, "<name> still running <round>" (the round in letters, so that a repeated-line
// limiter takes each for a line of its own), and the rounds it runs after its close are counted
// from the log as they are written (through the page's console, or an SDK's bridge that takes the
// console over). Started just before the close, a page shown for
// a while still keeps well within the limiter's lines a window.
//
//     Testing::RunningPage running("banner");
//     showAd("<p>ad</p>" + running.script());
//     ad->webView()->stringByEvaluatingJavaScriptFromString(running.start());
//     ASSERT_TRUE(running.waitForRounds(2));
//     std::weak_ptr<Foundation::Object> view = ad->webView();
//     running.markClosed();
//     closeTheAd();
//     auto after = running.afterClose("a closed banner", view);
//     EXPECT_EQ(after.rounds, 0u);
//     EXPECT_TRUE(after.released);
//
// Main thread only.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Foundation {
class Object;
}

namespace Testing {

class RunningPage {
public:
    explicit RunningPage(std::string name, std::chrono::milliseconds period = std::chrono::milliseconds(50));
    ~RunningPage();
    RunningPage(const RunningPage&) = delete;
    RunningPage& operator=(const RunningPage&) = delete;

    // The script element to put into the creative's markup; its text, to evaluate in a page one
    // did not write.
    std::string script() const;
    std::string source() const;
    // What the test evaluates in the page to start it (again: nothing more).
    std::string start() const;

    // Runs the main loop until the page has written `count` rounds (10 s at most).
    bool waitForRounds(size_t count) const;
    // The page's owner closes it now: the rounds from here on are those after its close.
    void markClosed() { m_roundsAtClose = m_rounds.load(); }
    // After the close: waits for `view` to go (or, one its owner keeps, watches), prints the
    // figures under `name` ("<name>: 0 rounds after the close, web view let go") and answers them.
    struct AfterClose {
        size_t rounds;
        bool released;
    };
    AfterClose afterClose(const std::string& name, const std::weak_ptr<Foundation::Object>& view,
                          bool kept = false) const;

private:
    // Runs the main loop until nothing holds `view` any longer (10 s at most), and then for a few
    // periods more (watch), in which a page still running would write its rounds.
    void waitUntilReleased(const std::weak_ptr<Foundation::Object>& view) const;
    // Runs the main loop for those few periods (a view its owner keeps to show the next page in).
    void watch() const;

    std::string m_name;
    std::chrono::milliseconds m_period;
    uint64_t m_observer;
    std::atomic<size_t> m_rounds{0};
    size_t m_roundsAtClose = 0;
};

} // namespace Testing
