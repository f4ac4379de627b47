// Starts the demo server as the peer of a test: the catalogue and peers the options ask for,
// its data in a new folder of the test's own (unless the options name one), and the
// certificate authority of its TLS listener trusted by the platform's HTTP engine, so the code
// under test reaches it over https as it would its real server. Apart from testing/ itself
// because it stands on the demo server, which tests of every layer may use and testing/ may not.
#pragma once

#include "demo/DemoServer.h"
#include "platform/network/TrustSettings.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace Testing {

// The server's addresses; nothing, with a test failure saying why, when it did not start.
inline std::optional<Demo::DemoServer::Addresses> startDemoPeer(Demo::DemoServer& server,
                                                                Demo::DemoServer::Options options)
{
    if (options.dataDir.empty())
        options.dataDir = TestEnvironment::makeTempDir("demo");
    std::string error;
    std::optional<Demo::DemoServer::Addresses> started = server.start(options, &error);
    if (!started) {
        ADD_FAILURE() << "the demo server did not start: " << error;
        return std::nullopt;
    }
    CFNetwork::TrustSettings::setExtraTrustedCAFiles({started->caFile});
    return started;
}

} // namespace Testing
