// Constants found by name in the running process, as code looks up a framework's exported
// symbol before it uses it ("SKStoreProductParameterITunesItemIdentifier"): a framework's
// stand-in registers its constants when it installs itself, and a lookup of a name nothing
// registered answers nothing, as on a system without that framework.
//
//     Runtime::registerConstant("SKStoreProductParameterITunesItemIdentifier", Foundation::Value("id"));
//     if (auto key = Runtime::constantNamed("SKStoreProductParameterITunesItemIdentifier")) ...
//
// Safe from any thread.
#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace Runtime {

void registerConstant(std::string name, Foundation::Value value);
void unregisterConstant(std::string_view name);
std::optional<Foundation::Value> constantNamed(std::string_view name);

} // namespace Runtime
