// Folders a program that is not the application keeps for itself (a tool, a benchmark): each a
// new folder in the system's temporary folder ($TMPDIR, else /tmp), readable by its owner only,
// removed with everything in it when the process exits, and by a watcher process once it has ended
// however it ended (a crash, SIGKILL). Such a program writes nothing in the user's home or app home
// and leaves nothing behind.
//
//     std::optional<std::string> folder = Foundation::makeTemporaryFolder("kelmora-page");
//     // ... "<temporary folder>/kelmora-page-a1B2c3", gone once the program has exited
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Foundation {

// A new folder named "<prefix>-" and six random characters, removed when this process exits
// (by returning from main or by exit; a forked child's exit leaves it alone), else once it has
// ended (removeOnceThisProcessHasEnded); nothing when it cannot be made.
std::optional<std::string> makeTemporaryFolder(std::string_view prefix);

// Removes `folder` with everything in it once this process (and any child it forked without
// running another program) has ended, however it ended: a crash, a signal, SIGKILL, an exit in
// the middle of its work. One watcher process per process does it for every folder given.
void removeOnceThisProcessHasEnded(const std::string& folder);

// Removes the folders this process made now, as its exit would (a test's main does, before it
// checks that the test left nothing in the temporary folder).
void removeTemporaryFolders();

} // namespace Foundation
