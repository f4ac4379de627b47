// Registers with the run time every class the application may look up by name: the catalogue's
// entity classes and the classes of the modules it stands on (the URL-loading classes, the
// Core Data root class, the request class the performance agent instruments, the interface's
// views and controllers that nibs name). The launch calls it first, before it starts the
// agents. Calling it again does nothing.
#pragma once

namespace App {

void registerClasses();

} // namespace App
