#include "platform/webkit/detail/RepeatedLineLimiter.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadChecker.h"

#include <algorithm>
#include <cctype>

namespace WebKit {

namespace {

// Bytes of a line that decide its shape: enough for a message's words, little to keep.
constexpr size_t ShapeBytes = 200;

bool isHexDigit(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// The line with every run of hexadecimal digits that holds a decimal digit made one '#': lines
// that differ only in a count, an address or a number in a URL are alike.
std::string shapeOf(std::string_view line)
{
    line = line.substr(0, ShapeBytes);
    std::string shape;
    for (size_t at = 0; at < line.size();) {
        size_t end = at;
        while (end < line.size() && isHexDigit(line[end]))
            ++end;
        if (end == at) {
            shape += line[at++];
            continue;
        }
        std::string_view run = line.substr(at, end - at);
        bool number = run.find_first_of("0123456789") != std::string_view::npos;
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

RepeatedLineLimiter::RepeatedLineLimiter(std::function<std::string()> source,
                                         std::chrono::milliseconds window)
    : m_source(std::move(source)), m_window(window)
{
}

RepeatedLineLimiter::~RepeatedLineLimiter()
{
    endWindow();
}

void RepeatedLineLimiter::log(std::string_view line)
{
    Foundation::checkMainThread();
    auto now = std::chrono::steady_clock::now();
    if (now >= m_windowEnds) {
        endWindow();
        m_windowEnds = now + m_window;
    }
    if (m_written < LinesPerWindow) {
        size_t& alike = m_alike[shapeOf(line)];
        if (alike < LinesAlike) {
            ++alike;
            ++m_written;
            Foundation::logLine(shortened(line));
            return;
        }
    }
    if (m_dropped++ > 0)
        return;
    m_firstDropped = shortened(line);
    askForEnd();
}

// The count is told when the window ends, even if the page says nothing more.
void RepeatedLineLimiter::askForEnd()
{
    if (std::exchange(m_endAsked, true))
        return;
    auto now = std::chrono::steady_clock::now();
    double seconds = std::chrono::duration<double>(m_windowEnds - now).count();
    Dispatch::Queue::main().after(std::max(seconds, 0.0), [this, alive = std::weak_ptr<int>(m_lifetime)] {
        if (alive.expired())
            return;
        m_endAsked = false;
        if (std::chrono::steady_clock::now() >= m_windowEnds)
            endWindow();
        else if (m_dropped > 0)
            askForEnd(); // a later window than the one this was asked for
    });
}

void RepeatedLineLimiter::endWindow()
{
    if (m_dropped > 0)
        Foundation::log("%@: %zu more of its log lines in %g s were dropped; the first: %@",
                        shortened(m_source(), ShapeBytes), m_dropped,
                        std::chrono::duration<double>(m_window).count(), m_firstDropped);
    m_alike.clear();
    m_written = m_dropped = 0;
    m_firstDropped.clear();
    m_windowEnds = {};
}

} // namespace WebKit
