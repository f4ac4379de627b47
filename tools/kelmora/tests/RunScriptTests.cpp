// The repository's `./run` as a user runs it, and what the README says about building the tools.
// `./run` is run from a copy of the tree in which the build steps do nothing and the shell runs a
// short job on the home it is given, so its own part (the home it makes, what it removes) is
// what is tried.
#include "platform/foundation/Data.h"
#include "testing/ChildProcess.h"
#include "testing/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using ::testing::Contains;
using ::testing::IsEmpty;

namespace {

std::string readText(const std::string& path)
{
    std::optional<Foundation::Data> data = Foundation::Data::contentsOfFile(path);
    return data ? data->toString() : std::string();
}

void writeProgram(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(Foundation::Data::fromString(text).writeToFile(path, true)) << path;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// `./run` makes the home in a folder of its own and removes that folder whole, so the device's
// folders the shell makes beside the home (.kelmora-pasteboards and the others) go with it, and
// nothing is left in $TMPDIR, whether the tour passed or failed.
TEST(RunScriptTest, RunLeavesNothingInTheTemporaryFolder)
{
    const std::string tree = Testing::TestEnvironment::makeTempDir("tree");
    const std::string tools = Testing::TestEnvironment::makeTempDir("tools");
    std::filesystem::copy_file(Testing::TestEnvironment::sourceDir() + "/run", tree + "/run");
    std::filesystem::permissions(tree + "/run", std::filesystem::perms::owner_all);
    writeProgram(tree + "/scripts/setup", "#!/bin/sh\nexit 0\n");
    writeProgram(tools + "/cmake", "#!/bin/sh\nexit 0\n");
    // The shell as ./run calls it, on a job of a second instead of the tour: what lies beside
    // the home once it has run is written down, and the job's status is RUN_TEST_STATUS.
    writeProgram(tree + "/build/dev/bin/kelmora",
                 "#!/bin/sh\n"
                 "[ \"$1\" = --version ] && exec \"$RUN_TEST_SHELL\" --version\n"
                 "home=\n"
                 "while [ $# -gt 0 ]; do [ \"$1\" = --home ] && home=$2; shift; done\n"
                 "\"$RUN_TEST_SHELL\" --home \"$home\" --port 0 --for 1 || exit $?\n"
                 "ls -A \"$(dirname \"$home\")\" >\"$RUN_TEST_BESIDE\"\n"
                 "exit \"$RUN_TEST_STATUS\"\n");

    for (int status : {0, 1}) {
        SCOPED_TRACE(status);
        const std::string temporary = Testing::TestEnvironment::makeTempDir("run-tmp");
        const std::string beside = Testing::TestEnvironment::root() + "/beside";
        std::filesystem::remove(beside);
        const char* path = std::getenv("PATH");
        std::vector<std::string> environment = Testing::currentEnvironment({"PATH", "TMPDIR"});
        environment.insert(environment.end(),
                           {"PATH=" + tools + ":" + (path ? path : "/usr/bin:/bin"), "TMPDIR=" + temporary,
                            std::string("RUN_TEST_SHELL=").append(KELMORA_SHELL), "RUN_TEST_BESIDE=" + beside,
                            "RUN_TEST_STATUS=" + std::to_string(status)});
        const std::string output = Testing::TestEnvironment::makeTempDir("run-output");
        Testing::ChildEnd end =
            Testing::ChildProcess(
                {tree + "/run"}, {.environment = environment, .out = output + "/out", .err = output + "/err"})
                .finish(std::chrono::seconds(100));
        const std::string said = readText(output + "/out") + readText(output + "/err");
        EXPECT_EQ(end.status, status) << said;
        // The shell made the device's folder beside the home, in the folder ./run removed.
        std::istringstream lines(readText(beside));
        std::vector<std::string> names;
        for (std::string line; std::getline(lines, line);)
            names.push_back(line);
        EXPECT_THAT(names, Contains(".kelmora-pasteboards")) << said;
        EXPECT_THAT(namesIn(temporary), IsEmpty()) << said;
    }
}

// Each tool in tools/ is one program named after its folder, and the README says how to build
// it (./run builds only the shell and what it needs).
TEST(RunScriptTest, TheReadmeSaysHowToBuildEveryTool)
{
    const std::string source = Testing::TestEnvironment::sourceDir();
    const std::string readme = readText(source + "/README.md");
    ASSERT_FALSE(readme.empty());
    std::vector<std::string> tools, unsaid;
    for (const auto& entry : std::filesystem::directory_iterator(source + "/tools")) {
        const std::string name = entry.path().filename().string();
        if (readText(entry.path().string() + "/CMakeLists.txt").find("add_executable(" + name + " ") ==
            std::string::npos)
            continue;
        tools.push_back(name);
        if (readme.find("cmake --build --preset dev --target " + name + "`") == std::string::npos)
            unsaid.push_back(name);
    }
    EXPECT_GE(tools.size(), 5u);
    EXPECT_THAT(unsaid, IsEmpty()) << "tools the README does not say how to build";
}

} // namespace
