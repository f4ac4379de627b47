// The main of every test executable. Each test runs in its own process (CTest runs one test
// per process), so every test starts with fresh singletons and its own app home. The process
// works in its temporary folder and makes no core files: several tests crash children on
// purpose (crash reporters, death tests, killed launches), and every child inherits both, so
// nothing a child leaves lands in the tree the test was started from.
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/network/HostTable.h"
#include "platform/system/Crypto.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace Testing {
void setTestRoot(const std::string& root);
}

int main(int argc, char** argv)
{
    System::Crypto::initializeLibrary();
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    if (!std::setlocale(LC_ALL, "C.UTF-8"))
        std::setlocale(LC_ALL, "C");
    ::testing::InitGoogleTest(&argc, argv);

    std::string tmpl = (std::filesystem::temp_directory_path() / "kelmora-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    Testing::setTestRoot(tmpl);
    rlimit core{};
    ::getrlimit(RLIMIT_CORE, &core);
    core.rlim_cur = 0;
    ::setrlimit(RLIMIT_CORE, &core);
    if (::chdir(tmpl.c_str()) != 0) {
        std::perror("chdir");
        return 2;
    }
    ::setenv("KELMORA_HOME", (tmpl + "/home").c_str(), 1);
    Foundation::Sandbox::setHomeDirectory(tmpl + "/home");
    // A test reaches only the servers it starts on this machine: a name no host-table entry
    // stands for fails at once instead of asking DNS.
    CFNetwork::HostTable::setSystemLookup(false);

    int result = RUN_ALL_TESTS();

    const char* keep = std::getenv("KELMORA_KEEP_TEST_HOME");
    if (!keep || std::string(keep) != "1") {
        std::error_code ec;
        std::filesystem::remove_all(tmpl, ec);
    }
    return result;
}
