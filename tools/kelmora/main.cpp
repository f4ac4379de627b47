// The application shell: sets up the app sandbox and the device profile, then runs the
// application's main loop. Switches drive it headless (see README).
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/Crypto.h"
#include "platform/system/DeviceProfile.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Foundation;

namespace {

struct Options {
    bool version = false;
    bool selfCheck = false;
    std::string home;
    std::string device = "ipad";
    double runFor = -1;
};

void usage()
{
    std::fprintf(stderr, "usage: kelmora [--version] [--home DIR] [--device ipad|iphone] [--for SECONDS] "
                         "[--self-check]\n");
}

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--version") {
            o.version = true;
        } else if (a == "--self-check") {
            o.selfCheck = true;
        } else if (a == "--home") {
            if (!next(o.home))
                return false;
        } else if (a == "--device") {
            if (!next(o.device) || (o.device != "ipad" && o.device != "iphone"))
                return false;
        } else if (a == "--for") {
            if (!next(v))
                return false;
            char* end = nullptr;
            o.runFor = std::strtod(v.c_str(), &end);
            if (!end || *end || o.runFor < 0)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

int check(bool ok, const char* what, int& failures)
{
    std::printf("self-check: %-40s %s\n", what, ok ? "ok" : "FAILED");
    if (!ok)
        ++failures;
    return failures;
}

// Proves the sandbox, the bundle, the user defaults and the main loop work on this machine.
int selfCheck()
{
    int failures = 0;
    FileManager& fm = FileManager::defaultManager();
    bool folders = true;
    for (const std::string& dir : {Sandbox::documentsDirectory(), Sandbox::libraryDirectory(),
                                   Sandbox::cachesDirectory(), Sandbox::preferencesDirectory()}) {
        bool isDir = false;
        folders = folders && fm.fileExistsAtPath(dir, isDir) && isDir;
    }
    check(folders, "sandbox folders", failures);

    std::string probe = Sandbox::temporaryDirectory() + "self-check.bin";
    Data bytes = Data::fromString("kelmora");
    bool written = bytes.writeToFile(probe, true) && Data::contentsOfFile(probe) == bytes;
    fm.removeItemAtPath(probe);
    check(written, "atomic file write", failures);

    auto bundle = Bundle::mainBundle();
    check(!bundle->bundleIdentifier().empty(), "bundle identifier", failures);
    check(bundle->localizedString("Cancel") != "Cancel" || bundle->preferredLocalizations().front() == "en",
          "localised strings", failures);

    auto defaults = UserDefaults::standardUserDefaults();
    double stamp = Clock::now();
    defaults->setDouble(stamp, "kelmora.self-check");
    bool synced = defaults->synchronize();
    auto onDisk =
        PropertyList::fromFile(Sandbox::preferencesDirectory() + "/" + bundle->bundleIdentifier() + ".plist");
    check(synced && onDisk && (*onDisk)["kelmora.self-check"].doubleValue() == stamp, "user defaults on disk",
          failures);

    bool timerFired = false, mainQueueRan = false;
    RunLoop::main().addTimer(Timer::create(0.01, false, [&](Timer&) { timerFired = true; }));
    Dispatch::Queue::global()->async([&] { Dispatch::Queue::main()->async([&] { mainQueueRan = true; }); });
    bool loopOk =
        RunLoop::main().runUntil([&] { return timerFired && mainQueueRan; }, std::chrono::seconds(5));
    check(loopOk, "main loop, timers and queues", failures);
    return failures;
}

} // namespace

int main(int argc, char** argv)
{
    System::Crypto::initializeLibrary();
    Options options;
    if (!parse(argc, argv, options)) {
        usage();
        return 2;
    }
    std::vector<std::string> arguments(argv, argv + argc);
    ProcessInfo::setArguments(std::move(arguments));

    if (!options.home.empty())
        Sandbox::setHomeDirectory(options.home);
    System::DeviceProfile::setCurrent(options.device == "iphone" ? System::DeviceProfile::phone()
                                                                 : System::DeviceProfile::tablet());

    if (options.version) {
        auto bundle = Bundle::mainBundle();
        std::printf("%s %s (%s)\n", bundle->objectForInfoDictionaryKey("CFBundleName").stringValue().c_str(),
                    bundle->objectForInfoDictionaryKey("CFBundleShortVersionString").stringValue().c_str(),
                    bundle->objectForInfoDictionaryKey("CFBundleVersion").stringValue().c_str());
        if (!options.selfCheck && options.runFor < 0)
            return 0;
    }
    if (options.selfCheck) {
        int failures = selfCheck();
        std::printf("self-check: %s (home %s, device %s)\n", failures ? "FAILED" : "passed",
                    Sandbox::homeDirectory().c_str(), System::DeviceProfile::current().machine.c_str());
        if (failures || options.runFor < 0)
            return failures ? 1 : 0;
    }
    if (options.runFor >= 0) {
        RunLoop::main().runUntil([] { return false; },
                                 std::chrono::milliseconds(static_cast<long long>(options.runFor * 1000)));
        UserDefaults::standardUserDefaults()->synchronize();
    }
    return 0;
}
