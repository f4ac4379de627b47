#include "sdk/tamblet/TambletLog.h"

#include "platform/foundation/Log.h"

#include <string>

void TambletLog(std::string_view message)
{
    Foundation::log("[Tamblet] %@", std::string(message));
}
