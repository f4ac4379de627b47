#include "platform/foundation/POSIXError.h"

#include <cstring>

namespace Foundation {

ErrorPtr posixError(int code)
{
    char buffer[256];
    const char* text = ::strerror_r(code, buffer, sizeof buffer);
    return Error::withDescription(POSIXErrorDomain, code,
                                  std::string("The operation couldn’t be completed. ") + text);
}

} // namespace Foundation
