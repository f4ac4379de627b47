// Why a store file could not be written, told apart from a store that reads wrongly. A store whose
// file, folder or device refuses a write (permissions, a read-only file system, an immutable
// file, a full disk, the process's file size limit) is whole: it is to be said as such, and never
// taken for a damaged one (moved aside, started anew), which would only lose it or fill the disk
// further. Read from the error a store's open or save reported:
//
//     if (std::optional<CoreData::StoreFault> fault = CoreData::StoreFault::of(error, path))
//         say(fault->sentence());
#pragma once

#include "platform/foundation/Error.h"

#include <optional>
#include <string>

namespace CoreData {

struct StoreFault {
    enum class Kind {
        CannotWrite, // the file, its folder or the file system refuse writing
        NoRoom,      // the device holding it is full, or the file may grow no further
    };
    Kind kind = Kind::CannotWrite;
    std::string path;        // the store file
    std::string cause;       // a clause: "its folder /h refuses new files (Operation not permitted)"
    bool deviceFull = false; // no room on the device, rather than a limit on the file

    // The fault behind an open's or a save's error, looked for along its underlying errors
    // down to SQLite's code and the system's error number; nothing when the error is another
    // (a file that is no store, a model that does not fit, a busy file). The cause is read from
    // the file system as it is now: which of the file and its folder refuses, how much room is
    // left.
    static std::optional<StoreFault> of(const Foundation::ErrorPtr& error, const std::string& path);

    // The line that names it: "the store P cannot be written: CAUSE" or "no space left on the
    // device holding the store P (CAUSE)".
    std::string sentence() const;
};

} // namespace CoreData
