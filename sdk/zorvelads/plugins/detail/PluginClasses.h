// Registers the built-in plug-in classes by name (with the messages outside objects send
// them), once per process; the plug-in manager's table build calls it.
#pragma once

namespace ZorvelPlugins {

void registerPluginClasses();

} // namespace ZorvelPlugins
