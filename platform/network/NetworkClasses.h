// The URL-loading classes the run time finds by name (an agent instruments the connection
// class, code asks whether a request or response class exists). Whoever starts using the module
// by name calls registerClasses first: the application's launch does, before it starts the
// agents; tests that look classes up by name do. Calling it again does nothing.
#pragma once

namespace Network {

void registerClasses();

} // namespace Network
