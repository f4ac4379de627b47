// The device location: refused before start and while disabled, logged as unavailable without
// a geocoder, and otherwise looked up once, its country and region carried in the device
// information of the next document.
#include "sdk/drovane/tests/DrovaneTestSupport.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/Geocoder.h"
#include "sdk/drovane/DVLogger.h"
#include "sdk/drovane/DrovaneAgent.h"
#include "testing/LogCapture.h"

#include <atomic>
#include <chrono>

using namespace DrovaneTesting;

namespace {

constexpr auto DocumentWait = std::chrono::seconds(10);

class DrovaneLocationTest : public CollectorFixture {
protected:
    void TearDown() override
    {
        CoreLocation::Geocoder::uninstall();
        CollectorFixture::TearDown();
    }

    // Installs a geocoder that gives this answer and counts the lookups.
    void installGeocoder(CoreLocation::Geocoder::Answer answer)
    {
        CoreLocation::Geocoder::install([this, answer](const CoreLocation::Location&) {
            ++m_lookups;
            return answer;
        });
    }
    // Lets the main queue deliver the geocoder's answers.
    void deliver()
    {
        Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(50));
    }

    std::atomic<int> m_lookups{0};
    const CoreLocation::Location m_moscow{55.75, 37.62};
};

TEST_F(DrovaneLocationTest, ALocationIsRefusedBeforeStartAndWhileDisabled)
{
    Testing::LogCapture log;
    DrovaneAgent::setDeviceLocation(m_moscow);
    EXPECT_TRUE(log.contains("Drovane Agent has not been started, cannot set device location"));

    auto agent = start();
    agent->permanentlyDisable();
    agent->destroyAgent();
    installGeocoder({{{.ISOcountryCode = "RU", .administrativeArea = "Moscow"}}, nullptr});
    auto disabled = start();
    ASSERT_FALSE(disabled->enabled());
    DrovaneAgent::setDeviceLocation(m_moscow);
    EXPECT_TRUE(log.contains("Drovane Agent is disabled, cannot set device location"));
    deliver();
    EXPECT_EQ(m_lookups, 0);
    EXPECT_FALSE(disabled->locatedRegion());
    DrovaneAgentInternal::revokePermanentDisable();
}

TEST_F(DrovaneLocationTest, WithoutAGeocoderTheMissingFrameworkIsLoggedEveryTime)
{
    auto agent = start();
    for (int round = 0; round < 2; ++round) {
        Testing::LogCapture log;
        DrovaneAgent::setDeviceLocation(m_moscow);
        EXPECT_TRUE(log.contains(
            "Location reporting failed becuase you have not linked against CoreLocation.framework"))
            << "round " << round;
        EXPECT_FALSE(agent->locatedRegion());
        EXPECT_FALSE(agent->locatedCountry());
    }
}

struct GeocoderRow {
    const char* name;
    std::vector<CoreLocation::Placemark> placemarks;
    bool fails;
    std::optional<std::string> region; // after the answer
    std::optional<std::string> country;
    const char* logLine;
};

TEST_F(DrovaneLocationTest, TheGeocodersAnswerSetsOrClearsTheRegionAndCountryOnce)
{
    const GeocoderRow rows[] = {
        {"placemarks", {{"RU", "Moscow"}, {"FR", "Paris"}}, false, "Moscow", "RU", nullptr},
        {"error", {}, true, std::nullopt, std::nullopt, "Location geocoding failed: no route"},
        // Neither: the lookup counts as made, with nothing found.
        {"nothing", {}, false, "", std::nullopt, nullptr},
    };
    DVLogger::setLogLevels(15);
    for (const GeocoderRow& row : rows) {
        SCOPED_TRACE(row.name);
        Foundation::ErrorPtr error;
        if (row.fails)
            error = Foundation::Error::create("kCLErrorDomain", 2, {{"NSLocalizedDescription", "no route"}});
        m_lookups = 0;
        installGeocoder({row.placemarks, error});
        auto agent = start();
        Testing::LogCapture log;
        DrovaneAgent::setDeviceLocation(m_moscow);
        EXPECT_EQ(agent->locatedRegion(), std::optional<std::string>("")) << "a lookup runs";
        DrovaneAgent::setDeviceLocation(m_moscow);
        deliver();
        EXPECT_EQ(m_lookups, 1) << "a second location while a lookup runs is ignored";
        EXPECT_EQ(agent->locatedRegion(), row.region);
        EXPECT_EQ(agent->locatedCountry(), row.country);
        if (row.logLine) {
            EXPECT_TRUE(log.contains(row.logLine));
        }

        // The device information carries what was found, an empty text otherwise.
        Foundation::Array info = agent->deviceInfo();
        EXPECT_EQ(info.at(6).string(), row.country.value_or(""));
        EXPECT_EQ(info.at(7).string(), row.region.value_or(""));

        // A found location stands until the metrics are reset; a failed one is asked again.
        DrovaneAgent::setDeviceLocation(m_moscow);
        deliver();
        EXPECT_EQ(m_lookups, row.fails ? 2 : 1);
        agent->applicationDidBecomeActive();
        EXPECT_FALSE(agent->locatedRegion());
        agent->destroyAgent();
    }
}

TEST_F(DrovaneLocationTest, TheFoundCountryAndRegionGoToTheCollector)
{
    installGeocoder({{{.ISOcountryCode = "RU", .administrativeArea = "Moscow"}}, nullptr});
    auto agent = start();
    DrovaneAgent::setDeviceLocation(m_moscow);
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return agent->locatedCountry().has_value(); },
                                                     std::chrono::seconds(5)));
    agent->harvestSync(false, true);
    ASSERT_TRUE(collector().waitForData(1, DocumentWait));
    const Foundation::Value& device = collector().documents().back().json.at(1);
    EXPECT_EQ(device.at(6).string(), "RU");
    EXPECT_EQ(device.at(7).string(), "Moscow");
}

} // namespace
