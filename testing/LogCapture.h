// Collects every console line logged while it lives (from any thread).
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace Testing {

class LogCapture {
public:
    explicit LogCapture(bool silenceStderr = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(const std::string& text) const;
    size_t count(const std::string& text) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    unsigned long long m_token;
    bool m_silenced;
};

} // namespace Testing
