// The error a failed system call reports, as the platform gives it: the POSIX domain, the
// errno code and the C library's text for it. File operations put one of these under their
// own error as the underlying error; streams report them as they are.
#pragma once

#include "platform/foundation/Error.h"

namespace Foundation {

// "The operation couldn’t be completed. No such file or directory" for ENOENT.
ErrorPtr posixError(int code);

} // namespace Foundation
