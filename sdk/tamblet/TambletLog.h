// The SDK's one log line: every message it writes for a developer goes to the platform log as
// "[Tamblet] <message>".
#pragma once

#include <string_view>

void TambletLog(std::string_view message);
