// The application's home and its standard folders, as the phone lays out an app sandbox:
// Documents, Library, Library/Caches, Library/Preferences, Library/Application Support and
// tmp under one home folder. The shell sets the home it resolved (--home, $KELMORA_HOME or
// ~/.kelmora); tests get a fresh temporary home each; any other program (a tool, a benchmark)
// that sets none works in a temporary home of its own, removed when it exits.
#pragma once

#include <string>
#include <string_view>

namespace Foundation {

class Sandbox {
public:
    // Sets the home folder and creates the standard folders the system makes at install
    // (everything but Application Support, which the application creates when it needs it).
    static void setHomeDirectory(const std::string& path);
    // The home: what setHomeDirectory set, else a new folder under the system's temporary
    // folder ($TMPDIR, else /tmp), made on first use and removed when the process exits.
    static std::string homeDirectory();

    static std::string documentsDirectory();
    static std::string libraryDirectory();
    static std::string cachesDirectory();
    static std::string preferencesDirectory();
    static std::string applicationSupportDirectory();
    // With a trailing "/", as the platform answers it.
    static std::string temporaryDirectory();
    // A folder of the device's own state, `.kelmora-<name>` beside the home (not created here):
    // every app home in one folder shares it, as the applications of one device share its
    // pasteboards, saved photos and calendar.
    static std::string deviceDirectory(std::string_view name);
};

} // namespace Foundation
