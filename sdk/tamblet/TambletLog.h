// The SDK's one log line: every message it writes for a developer goes to the platform log as
// "[Tamblet] <message>", through one repeated-line limiter, so a storm (a page failing in a
// loop, a server answering errors as fast as it is asked) writes a few lines and a count of the
// rest.
#pragma once

#include <cstddef>
#include <string_view>

void TambletLog(std::string_view message);
// Lines the limiter dropped so far in this process.
size_t TambletLogDropped();
