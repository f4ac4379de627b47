#include "sdk/tamblet/TambletLog.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RepeatedLineLimiter.h"

#include <string>

namespace {

Foundation::RepeatedLineLimiter& tambletLimiter()
{
    static Foundation::NoDestructor<Foundation::RepeatedLineLimiter> s_limiter(
        [] { return std::string("[Tamblet]"); });
    return *s_limiter;
}

} // namespace

void TambletLog(std::string_view message)
{
    tambletLimiter().log("[Tamblet] " + std::string(message));
}

size_t TambletLogDropped()
{
    return tambletLimiter().droppedInAll();
}
