#include "PagePixels.h"

#include "PageBoxes.h"
#include "testing/PictureComparison.h"
#include "testing/TestEnvironment.h"

namespace PageTesting {

::testing::AssertionResult snapshotMatchesChromium(const std::string& name,
                                                   const std::vector<std::string>& options)
{
    const std::string shot = Testing::TestEnvironment::makeTempDir("pixels") + "/shot.png";
    std::vector<std::string> arguments{fixture(name + ".html")};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {"--snapshot", shot});
    const PageRun run = runPage(arguments);
    if (run.status != 0)
        return ::testing::AssertionFailure() << "kelmora-page ended with " << run.status << ": " << run.err;
    auto ours = Testing::readPng(shot);
    auto chromium = Testing::readPng(fixture(name + ".chromium.png"));
    if (!ours || !chromium)
        return ::testing::AssertionFailure() << (ours ? "no reference picture" : "no snapshot");
    return Testing::picturesAlike(*ours, *chromium);
}

} // namespace PageTesting
