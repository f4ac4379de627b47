// The agent's instrumentation of a second request class with the request library's interface,
// named "CP_HttpRequest": where such a class is registered, its start, finish and failure are
// measured exactly as DVASISupport measures the request library's, except that its requests
// are not marked with "X-Drovane-ID" (its "main" is left alone). The application has no such
// class, so at every agent start this logs one line and installs nothing.
#pragma once

#include "platform/foundation/Object.h"
#include "sdk/drovane/detail/DVRequestClassInstrumentation.h"

#include <string>

class DVCompanionRequestTracker
    : public Foundation::Named<DVCompanionRequestTracker, "DVCompanionRequestTracker", DVRequestTracker> {
public:
    using Named::Named;
};

class DVCompanionSupport {
public:
    DVCompanionSupport() = delete;
    static bool instrumentCompanion();
    static bool deinstrumentCompanion();
    static bool isHooked(const std::string& method);
};
