#include "platform/foundation/RepeatedLineLimiter.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace Foundation {

namespace {

// Bytes of a line that decide its shape: enough for a message's words, little to keep.
constexpr size_t ShapeBytes = 200;

bool isHexDigit(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// The line with every number made one '#': a run of hexadecimal digits that holds a decimal
// digit, or any run written as an address ("0x" and hexadecimal digits, letters only or not).
// Lines that differ only in a count, an object's address or a number in a URL are alike.
std::string shapeOf(std::string_view line)
{
    line = line.substr(0, ShapeBytes);
    std::string shape;
    for (size_t at = 0; at < line.size();) {
        bool address = line.compare(at, 2, "0x") == 0 && at + 2 < line.size() && isHexDigit(line[at + 2]);
        size_t end = address ? at + 2 : at;
        while (end < line.size() && isHexDigit(line[end]))
            ++end;
        if (end == at) {
            shape += line[at++];
            continue;
        }
        std::string_view run = line.substr(at, end - at);
        bool number = address || run.find_first_of("0123456789") != std::string_view::npos;
        shape += number ? std::string_view("#") : run;
        at = end;
    }
    return shape;
}

// The text, cut at `longest` bytes (on a character's boundary) with how long it was.
std::string shortened(std::string_view line, size_t longest = RepeatedLineLimiter::LongestLine)
{
    if (line.size() <= longest)
        return std::string(line);
    size_t cut = longest;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(line.substr(0, cut)) + "… (" + std::to_string(line.size()) + " bytes)";
}

} // namespace

struct RepeatedLineLimiter::State {
    using Clock = std::chrono::steady_clock;

    std::function<std::string()> source;
    std::chrono::milliseconds window;
    RepeatedLineLimiter::Writer write;
    mutable std::mutex lock;
    Clock::time_point windowEnds;
    std::unordered_map<std::string, size_t> alike; // lines written in this window, by their shape
    size_t written = 0;
    size_t dropped = 0;
    size_t droppedInAll = 0;
    std::string firstDropped;
    bool endAsked = false;

    // Ends the window (under the lock): what was dropped in it, to be told, if anything was.
    std::optional<std::pair<size_t, std::string>> endWindow()
    {
        std::optional<std::pair<size_t, std::string>> untold;
        if (dropped > 0)
            untold.emplace(dropped, std::move(firstDropped));
        alike.clear();
        written = dropped = 0;
        firstDropped.clear();
        windowEnds = {};
        return untold;
    }

    // Tells what a window dropped (outside the lock: the source may be anyone's code).
    void tell(const std::optional<std::pair<size_t, std::string>>& untold) const
    {
        if (!untold)
            return;
        writeLine(Foundation::format("%@: %zu more of its log lines in %g s were dropped; the first: %@",
                                     shortened(source(), ShapeBytes), untold->first,
                                     std::chrono::duration<double>(window).count(), untold->second));
    }

    void writeLine(std::string_view line) const
    {
        if (write)
            write(line);
        else
            Foundation::logLine(line);
    }

    // The count is told when the window ends, even if the source says nothing more.
    static void askForEnd(const std::shared_ptr<State>& state, Clock::time_point ends)
    {
        double seconds = std::chrono::duration<double>(ends - Clock::now()).count();
        Dispatch::Queue::main().after(std::max(seconds, 0.0), [weak = std::weak_ptr<State>(state)] {
            auto state = weak.lock();
            if (!state)
                return;
            std::optional<std::pair<size_t, std::string>> untold;
            std::optional<Clock::time_point> later;
            {
                std::lock_guard guard(state->lock);
                state->endAsked = false;
                if (Clock::now() >= state->windowEnds)
                    untold = state->endWindow();
                else if (state->dropped > 0) // a later window than the one this was asked for
                    later = state->windowEnds, state->endAsked = true;
            }
            state->tell(untold);
            if (later)
                askForEnd(state, *later);
        });
    }
};

RepeatedLineLimiter::RepeatedLineLimiter(std::function<std::string()> source,
                                         std::chrono::milliseconds window, Writer write)
    : m_state(std::make_shared<State>())
{
    m_state->source = std::move(source);
    m_state->window = window;
    m_state->write = std::move(write);
}

RepeatedLineLimiter::~RepeatedLineLimiter()
{
    std::optional<std::pair<size_t, std::string>> untold;
    {
        std::lock_guard guard(m_state->lock);
        untold = m_state->endWindow();
    }
    m_state->tell(untold);
}

void RepeatedLineLimiter::log(std::string_view line)
{
    State& state = *m_state;
    std::optional<std::pair<size_t, std::string>> untold;
    bool write = false;
    std::optional<State::Clock::time_point> askEnd;
    {
        std::lock_guard guard(state.lock);
        auto now = State::Clock::now();
        if (now >= state.windowEnds) {
            untold = state.endWindow();
            state.windowEnds = now + state.window;
        }
        if (state.written < LinesPerWindow) {
            size_t& alike = state.alike[shapeOf(line)];
            if (alike < LinesAlike) {
                ++alike;
                ++state.written;
                write = true;
            }
        }
        if (!write) {
            ++state.droppedInAll;
            if (state.dropped++ == 0) {
                state.firstDropped = shortened(line);
                if (!std::exchange(state.endAsked, true))
                    askEnd = state.windowEnds;
            }
        }
    }
    state.tell(untold);
    if (write)
        state.writeLine(shortened(line));
    if (askEnd)
        State::askForEnd(m_state, *askEnd);
}

size_t RepeatedLineLimiter::droppedInAll() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->droppedInAll;
}

} // namespace Foundation
