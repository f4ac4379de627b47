// Starts the demo peer for a test and points the SDK at it: its certificate trusted, every
// host of the SDK at its TLS listener, click domains under 127.0.0.1.
#pragma once

#include "demo/DemoServer.h"
#include "platform/network/TrustSettings.h"
#include "sdk/hvx/HVXHosts.h"
#include "sdk/hvx/requests/detail/HVXJavaScriptController.h"

#include <optional>

namespace HVXTesting {

inline std::optional<Demo::DemoServer::Addresses> startDemoPeer(Demo::DemoServer& server,
                                                                const Demo::DemoServer::Options& options)
{
    auto started = server.start(options);
    if (!started)
        return std::nullopt;
    CFNetwork::TrustSettings::setExtraTrustedCAFiles({started->caFile});
    HVXHosts::set(HVXHosts::allAt(started->tlsBaseURL, ".127.0.0.1"));
    return started;
}

// With a one-show catalogue, all the ad tests need of it.
inline std::optional<Demo::DemoServer::Addresses> startDemoPeer(Demo::DemoServer& server)
{
    Demo::DemoServer::Options options;
    options.shows = 1;
    return startDemoPeer(server, options);
}

// Undoes what startDemoPeer set (the SDK's hosts, the trusted certificate) and forgets the
// core script's controllers, for a test's tear-down.
inline void stopDemoPeer()
{
    HVXJavaScriptController::clear();
    HVXHosts::reset();
    CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
}

} // namespace HVXTesting
