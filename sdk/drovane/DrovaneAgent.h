// The performance agent's public class: the application starts it once at launch with its
// application token, and from then on the agent measures the application's HTTP requests and
// reports them to its collector by itself. The collector host is a setting (default: the
// collector service's host) that the shell points at the demo server.
//
//     DrovaneAgent::startWithApplicationToken("AA0123456789abcdef0123456789abcdef01234567");
#pragma once

#include <string>

namespace CoreLocation {
class Location;
}

class DrovaneAgent {
public:
    DrovaneAgent() = delete;

    static constexpr const char* DefaultCollectorHost = "mobile-collector.drovane.com";

    // The default collector host over TLS.
    static void startWithApplicationToken(const std::string& applicationToken);
    // The default collector host; plain HTTP when `withoutSecurity`.
    static void startWithApplicationToken(const std::string& applicationToken, bool withoutSecurity);
    static void startWithApplicationToken(const std::string& applicationToken,
                                          const std::string& collectorAddress, bool withSSL);
    static void setDeviceLocation(const CoreLocation::Location& location);

    // Whether an engine exists (started, enabled or not).
    static bool isStarted();

    static void setDefaultCollectorHost(std::string host);
    static std::string defaultCollectorHost();
};
