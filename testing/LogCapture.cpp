#include "testing/LogCapture.h"

#include "platform/foundation/Log.h"

#include <algorithm>

namespace Testing {

LogCapture::LogCapture(bool silenceStderr) : m_silenced(silenceStderr)
{
    m_token = Foundation::addLogObserver([this](const std::string& line) {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(line);
    });
    if (silenceStderr)
        Foundation::setLogToStderr(false);
}

LogCapture::~LogCapture()
{
    Foundation::removeLogObserver(m_token);
    if (m_silenced)
        Foundation::setLogToStderr(true);
}

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

bool LogCapture::contains(const std::string& text) const
{
    return count(text) > 0;
}

size_t LogCapture::count(const std::string& text) const
{
    std::lock_guard lock(m_mutex);
    return size_t(std::count_if(m_lines.begin(), m_lines.end(),
                                [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

void LogCapture::clear()
{
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

} // namespace Testing
