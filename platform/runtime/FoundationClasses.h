// Registers the foundation classes that code finds by name (the JSON serialisation), so a
// lookup finds them as on a device that has them. The shell calls it at launch; tests that
// need them call it too (it may be called again after a test unregistered one).
#pragma once

namespace Runtime {

void registerFoundationClasses();

} // namespace Runtime
