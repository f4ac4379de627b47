// The request library's classes the run time finds by name: the performance agent looks the
// request class up by name and instruments it, and reads its requests, those of the form-data
// subclass included, by key. The application's launch calls registerClasses before it starts
// the agent; tests that look the class up by name call it too. Calling it again does nothing.
#pragma once

namespace Http {

void registerClasses();

} // namespace Http
