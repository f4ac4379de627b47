// What the performance agent's tests share: a bundle with an ASCII display name (so the agent
// has an identity to store), the JSON serialisation registered by name, the carrier check on
// loopback, and an agent in test mode started against the demo server's collector over TLS.
#pragma once

#include "demo/DemoServer.h"
#include "demo/drovane/Collector.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/network/TrustSettings.h"
#include "platform/runtime/FoundationClasses.h"
#include "sdk/drovane/DrovaneAgentInternal.h"
#include "testing/TestEnvironment.h"
#include "testing/demo/DemoPeer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace DrovaneTesting {

inline constexpr const char* Token = "AA0123456789abcdef0123456789abcdef01234567";

// A main bundle whose Info.plist names this display name, version and bundle identifier (an
// empty text leaves the key out).
inline void useBundle(const std::string& name, const std::string& version = "2.5",
                      const std::string& bundleId = "ru.kelmora.Test")
{
    static int s_count = 0;
    std::string folder = Testing::TestEnvironment::makeTempDir("bundle" + std::to_string(++s_count));
    std::ofstream plist(folder + "/Info.plist");
    plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    auto entry = [&](const char* key, const std::string& value) {
        if (!value.empty())
            plist << "<key>" << key << "</key><string>" << value << "</string>\n";
    };
    entry("CFBundleDisplayName", name);
    entry("CFBundleShortVersionString", version);
    entry("CFBundleIdentifier", bundleId);
    plist << "</dict>\n</plist>\n";
    plist.close();
    Foundation::Bundle::setMainBundlePath(folder);
}

inline void prepareProcess()
{
    Runtime::registerFoundationClasses();
    DrovaneInternalUtils::setCarrierCheckHost("127.0.0.1");
    DrovaneAgentInternal::engageTestMode();
}

class CollectorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        prepareProcess();
        useBundle("Kelmora");
        ASSERT_TRUE(Testing::startDemoPeer(m_server, {.shows = 2}));
    }
    void TearDown() override
    {
        if (auto agent = DrovaneAgentInternal::sharedInstance())
            agent->destroyAgent();
        m_server.stop();
        CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
    }

    std::shared_ptr<DrovaneAgentInternal> start(const std::string& token = Token)
    {
        DrovaneAgentInternal::startWithApplicationToken(token, m_server.videoSiteHost(), true);
        return DrovaneAgentInternal::sharedInstance();
    }
    Demo::Performance::Collector& collector() { return m_server.peer<Demo::Performance::Collector>(); }

    Demo::DemoServer m_server;
};

} // namespace DrovaneTesting
