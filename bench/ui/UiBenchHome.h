// What the in-process interface benchmarks set up first: a scratch folder with an app home in
// it, the tablet's device profile, the built bundle, and the log kept off standard error (a
// run's thousands of request lines say nothing there). Ends the process when no folder can be
// made. Needs KELMORA_BUNDLE_DIR from the benchmark's target.
#pragma once

#include "bench/common/BenchSupport.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/system/DeviceProfile.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace UiBench {

// The scratch folder; the app home is its "home" folder.
inline std::string tabletHome(const std::string& name)
{
    auto scratch = Bench::scratchFolder(name);
    if (!scratch) {
        std::fprintf(stderr, "%s: no scratch folder\n", name.c_str());
        std::exit(1);
    }
    Foundation::FileManager::defaultManager().createDirectoryAtPath(*scratch + "/home", true);
    Foundation::Sandbox::setHomeDirectory(*scratch + "/home");
    Foundation::setLogToStderr(false);
    System::DeviceProfile::setCurrent(System::DeviceProfile::tablet());
    Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);
    return *scratch;
}

} // namespace UiBench
