// The main of every test executable. Each test runs in its own process (CTest runs one test
// per process), so every test starts with fresh singletons and its own app home. The process
// works in its temporary folder and makes no core files: several tests crash children on
// purpose (crash reporters, death tests, killed launches), and every child inherits both, so
// nothing a child leaves lands in the tree the test was started from. The temporary folder
// ($TMPDIR) of the test and of every program it starts is one inside the test's own, which must
// be empty once the test has ended: what a test or its children make there (a demo server's
// data, a tool's folder) is theirs to remove, however they end, and a test that leaves
// something fails, naming it.
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/TemporaryFolder.h"
#include "platform/network/HostTable.h"
#include "platform/system/Crypto.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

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
    // A death test of the "threadsafe" style runs this main again in its child, which dies inside
    // the test and so never removes its folder: it makes it inside its parent test's folder.
    bool deathTestChild = false;
    for (int i = 1; i < argc; ++i)
        deathTestChild =
            deathTestChild || std::string_view(argv[i]).starts_with("--gtest_internal_run_death_test");
    ::testing::InitGoogleTest(&argc, argv);

    std::filesystem::path parent = std::filesystem::temp_directory_path();
    if (const char* parentRoot = std::getenv("KELMORA_TEST_ROOT");
        deathTestChild && parentRoot && *parentRoot)
        parent = parentRoot;
    std::string tmpl = (parent / "kelmora-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::string temporary = tmpl + "/TMPDIR";
    std::error_code made;
    if (!std::filesystem::create_directory(temporary, made)) {
        std::fprintf(stderr, "cannot make %s: %s\n", temporary.c_str(), made.message().c_str());
        return 2;
    }
    ::setenv("TMPDIR", temporary.c_str(), 1);
    ::setenv("KELMORA_TEST_ROOT", tmpl.c_str(), 1);
    const char* keep = std::getenv("KELMORA_KEEP_TEST_HOME");
    const bool keepRoot = keep && std::string(keep) == "1";
    if (!keepRoot)
        Foundation::removeOnceThisProcessHasEnded(tmpl);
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

    // What this process made in the temporary folder goes at its exit; what is left then the test
    // (or a program it started) left behind.
    Foundation::removeTemporaryFolders();
    std::string left;
    std::error_code listed;
    for (const auto& entry : std::filesystem::directory_iterator(temporary, listed))
        left += (left.empty() ? "" : ", ") + entry.path().filename().string();
    if (!left.empty()) {
        std::fprintf(stderr, "test main: the test left %s in its temporary folder %s\n", left.c_str(),
                     temporary.c_str());
        result = 1;
    }

    if (!keepRoot) {
        std::error_code ec;
        std::filesystem::remove_all(tmpl, ec);
    }
    return result;
}
