// What one source of outside-driven lines writes to the log (a page's console, a script bridge's
// word on a message the page sent, an SDK's own logger) goes through one of these, so that a
// storm cannot flood the log: within each window of time, only the first few lines alike (the
// same text but for its numbers) and the first few dozen in all are written; the rest are
// counted, and once the window is over one line says how many were dropped and quotes the first
// of them. A line longer than LongestLine is cut there. Any thread may log through one; the
// line that counts what was dropped comes from the main queue when the window ends (or from
// the next line logged after it, or when the limiter goes). The lines go to the log
// (Foundation::logLine), or to the writer the limiter was given: a source with a sink of its own
// (a session log's console) keeps it and is limited all the same.
//
//     Foundation::RepeatedLineLimiter limiter([this] { return "Page " + url; });
//     limiter.log("Page console log: " + text);
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Foundation {

class RepeatedLineLimiter {
public:
    // Lines alike written in one window: enough to see what a source repeats.
    static constexpr size_t LinesAlike = 5;
    // Lines written in one window in all: a source that varies its text gets no more than this.
    static constexpr size_t LinesPerWindow = 50;
    static constexpr std::chrono::seconds Window{10};
    // Bytes of one line: what a person reads of it.
    static constexpr size_t LongestLine = 1000;

    // Where the lines written go; called on the thread that logs, or that ends the window.
    using Writer = std::function<void(std::string_view line)>;

    // `source` names who the lines are from in the line that counts what was dropped; it is
    // called on the thread that ends the window. Without a `write`, the lines go to the log.
    explicit RepeatedLineLimiter(std::function<std::string()> source,
                                 std::chrono::milliseconds window = Window, Writer write = {});
    // Says what was dropped and not told yet.
    ~RepeatedLineLimiter();
    RepeatedLineLimiter(const RepeatedLineLimiter&) = delete;
    RepeatedLineLimiter& operator=(const RepeatedLineLimiter&) = delete;

    void log(std::string_view line);
    // Lines dropped since the limiter was made (told or not).
    size_t droppedInAll() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace Foundation
