// What one page makes the application write to the log (its console, a script bridge's word on
// a message the page sent) goes through one of these, so that a page calling in a storm cannot
// flood the log: within each window of time, only the first few lines alike (the same text but
// for its numbers) and the first few dozen in all are written; the rest are counted, and once
// the window is over one line says how many were dropped and quotes the first of them. A line
// longer than LongestLine is cut there. Main thread only.
//
//     RepeatedLineLimiter limiter([this] { return "Page " + url; });
//     limiter.log("Page console log: " + text);
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace WebKit {

class RepeatedLineLimiter {
public:
    // Lines alike written in one window: enough to see what a page repeats.
    static constexpr size_t LinesAlike = 5;
    // Lines written in one window in all: a page that varies its text gets no more than this.
    static constexpr size_t LinesPerWindow = 50;
    static constexpr std::chrono::seconds Window{10};
    // Bytes of one line: what a person reads of it.
    static constexpr size_t LongestLine = 1000;

    // `source` names who the lines are from in the line that counts what was dropped.
    explicit RepeatedLineLimiter(std::function<std::string()> source,
                                 std::chrono::milliseconds window = Window);
    // Says what was dropped and not told yet.
    ~RepeatedLineLimiter();
    RepeatedLineLimiter(const RepeatedLineLimiter&) = delete;
    RepeatedLineLimiter& operator=(const RepeatedLineLimiter&) = delete;

    void log(std::string_view line);

private:
    void askForEnd();
    void endWindow();

    std::function<std::string()> m_source;
    std::chrono::milliseconds m_window;
    std::chrono::steady_clock::time_point m_windowEnds;
    std::unordered_map<std::string, size_t> m_alike; // lines written in this window, by their shape
    size_t m_written = 0;
    size_t m_dropped = 0;
    std::string m_firstDropped;
    bool m_endAsked = false;
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

} // namespace WebKit
