#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Sends this process's stderr into a file while it lives.
class CapturedStderr {
public:
    CapturedStderr() : m_path(std::string(::testing::TempDir()) + "/stderr-" + std::to_string(::getpid()))
    {
        std::fflush(stderr);
        m_saved = ::dup(2);
        int file = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(file, 2);
        ::close(file);
    }
    ~CapturedStderr()
    {
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        ::unlink(m_path.c_str());
    }
    std::string text() const
    {
        std::fflush(stderr);
        std::ifstream in(m_path);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    std::string m_path;
    int m_saved = -1;
};

} // namespace

TEST(Log, ABurstHoldsItsStderrCopyUntilTheOutermostEndsButObserversSeeEachLineAtOnce)
{
    CapturedStderr captured;
    std::vector<std::string> observed;
    auto token = Foundation::addLogObserver([&](const std::string& line) { observed.push_back(line); });
    {
        Foundation::LogBurst burst;
        Foundation::logLine("first");
        {
            Foundation::LogBurst inner;
            Foundation::log("second %d", 2);
        }
        EXPECT_EQ(observed, (std::vector<std::string>{"first", "second 2"}));
        EXPECT_EQ(captured.text(), "") << "the inner burst's end writes nothing";
    }
    EXPECT_EQ(captured.text(), "first\nsecond 2\n");
    Foundation::logLine("after");
    EXPECT_EQ(captured.text(), "first\nsecond 2\nafter\n") << "outside a burst a line is written at once";
    Foundation::removeLogObserver(token);
}
