// The agent's instrumentation of the HTTP request library: installed once when the agent
// starts, it replaces the request class's "main", start, finish and failure with the agent's
// own. Every request then carries the agent's "X-Drovane-ID" header, is timed from its start,
// and at its end is read by key (URL, status, byte counts, headers, body) and handed to the
// agent's intake; a failure is reported with the request library's error code translated to
// the URL-loading code (see DVInstrumentation::reportedErrorCode). The class's own
// implementations run after the agent's part, so the library behaves as before. Removing
// (test mode only) puts every saved implementation back.
//
// The request class is looked up by name; without it both calls answer false.
#pragma once

#include "platform/foundation/Object.h"
#include "sdk/drovane/detail/DVRequestClassInstrumentation.h"

#include <string>

// One running request's timer and its URL at start; attached to the request it measures.
class DVASIRequestTracker
    : public Foundation::Named<DVASIRequestTracker, "DVASIRequestTracker", DVRequestTracker> {
public:
    using Named::Named;
};

class DVASISupport {
public:
    DVASISupport() = delete;
    static bool instrumentHttp();
    static bool deinstrumentHttp();
    // Whether the method ("main", "requestStarted", ...) is hooked now.
    static bool isHooked(const std::string& method);
};
