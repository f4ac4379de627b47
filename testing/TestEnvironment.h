// What the test main gives every test process: a fresh temporary folder holding the app
// home (set as the sandbox home), the process's $TMPDIR (which the test must leave empty) and
// room for the test's own files; TZ=UTC and a C.UTF-8 locale. The folder is removed when the
// process ends, however it ends (KELMORA_KEEP_TEST_HOME=1 keeps it).
#pragma once

#include <string>

namespace Testing {

class TestEnvironment {
public:
    // The process's temporary root (the app home is "<root>/home").
    static std::string root();
    static std::string home();
    // A new, empty folder under the root for the test's own files.
    static std::string makeTempDir(const std::string& name);
    // The source tree (for fixtures and the resources folder).
    static std::string sourceDir();
};

} // namespace Testing
