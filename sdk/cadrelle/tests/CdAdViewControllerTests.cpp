// The rich-media controller against the demo's network over TLS (and scripted loopback servers
// for a handshake that never answers and for hostile replies): the fixed request address and its
// changing tail, the daily handshake with its pasteboards, its failures and limits, the encoding
// of every value, the start step only when the check asked for it, and a banner's controller
// going with its ad.
#include "sdk/cadrelle/CdAdViewController.h"

#include "demo/DemoServer.h"
#include "demo/cadrelle/NetworkServer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/NetworkReachability.h"
#include "platform/network/TrustSettings.h"
#include "platform/services/IdentifierManager.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/Window.h"
#include "sdk/cadrelle/CdHosts.h"
#include "sdk/cadrelle/tests/CdFullScreenAds.h"
#include "testing/HostileAnswers.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"
#include "testing/TestEnvironment.h"
#include "testing/demo/DemoPeer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

using namespace Foundation;
using Reachability = SystemConfiguration::NetworkReachability;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace CdAdViewControllerTests {

constexpr auto Wait = std::chrono::seconds(10);
constexpr const char* AdBase = "https://ads.cadrelle.com/simpleM2M/";

class CdAdViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        Reachability::setOverride(Reachability::FlagsReachable);
        // The kit's own host names, which the demo answers for over TLS.
        ASSERT_TRUE(Testing::startDemoPeer(server, {.shows = 1}));
        window = Object::create<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        CdTesting::closeFullScreenAds();
        Reachability::setOverride(std::nullopt);
        CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
        CdHosts::reset();
    }

    Demo::Cadrelle::NetworkServer& network() { return server.peer<Demo::Cadrelle::NetworkServer>(); }

    // An ad whose first handshake check is over (sent and answered, or not due). It is in no
    // window, so no reload of its own checks the handshake meanwhile.
    std::shared_ptr<CadrelleAd> banner(const std::string& appId = "ID",
                                       std::shared_ptr<Dictionary> params = nullptr,
                                       CdAdType type = CdAdTypeBanner, int reload = 20)
    {
        auto ad = CadrelleAd::initWithAppId(appId, type, reload, std::move(params));
        if (!ad) {
            ADD_FAILURE() << "no ad";
            return nullptr;
        }
        EXPECT_TRUE(settled(*ad->controller()));
        return ad;
    }
    // Runs the main loop until the controller has no handshake in flight.
    static bool settled(const CdAdViewController& controller)
    {
        return RunLoop::main().runUntil([&] { return !controller.handshake(); }, Wait);
    }
    static std::string stored(const std::shared_ptr<UIKit::Pasteboard>& pasteboard, std::string_view key)
    {
        auto data = pasteboard->dataForPasteboardType(key);
        return data ? data->toString() : "(none)";
    }
    static std::string now() { return format("%0.0f", Clock::now()); }
    // Sends a request address to the network as the ad view would, marked, and answers what
    // the network recorded of it.
    std::optional<Demo::Cadrelle::Exchange> probe(const std::string& url, ErrorPtr* error)
    {
        URLResponsePtr response;
        URLConnection::sendSynchronousRequest(URLRequest::requestWithURL(URL::fromString(url + "&probe=1")),
                                              &response, error);
        for (const Demo::Cadrelle::Exchange& exchange : network().exchangesFor("ad"))
            if (exchange.value("probe") == "1")
                return exchange;
        return std::nullopt;
    }

    Testing::ManualClock clock;
    Testing::LogCapture log;
    Demo::DemoServer server;
    std::shared_ptr<UIKit::Window> window;
};

TEST_F(CdAdViewControllerTest, ThePhoneBannerRequestReadsAsTheNetworkExpects)
{
    auto ad = banner("ID", std::make_shared<Dictionary>(Dictionary{{"6", "320"}, {"7", "50"}, {"10", "8"}}));
    ASSERT_TRUE(ad);
    const CdAdViewController& controller = *ad->controller();
    EXPECT_EQ(controller.startSteps(), 1);
    std::optional<std::string> url = controller.getRequestUrl();
    ASSERT_TRUE(url);
    EXPECT_EQ(*url, std::string(AdBase) +
                        "clientRequestWVBannerOnly?aid=ID&v=2.1.0-iOS-2.0.3.7&po=642&f=628&rw=320&rh=50"
                        "&cid=c100001&cuid=u100001&w=320&h=480&nt=WIFI&t=" +
                        now());

    // The network reads it as sent.
    ErrorPtr error;
    std::optional<Demo::Cadrelle::Exchange> sent = probe(*url, &error);
    ASSERT_TRUE(sent) << (error ? error->localizedDescription() : "");
    const Demo::Cadrelle::Exchange& request = *sent;
    EXPECT_EQ(request.path, "/simpleM2M/clientRequestWVBannerOnly");
    EXPECT_EQ(request.header("Host"), "ads.cadrelle.com");
    std::vector<std::string> names;
    for (const auto& [name, value] : request.pairs)
        names.push_back(name);
    EXPECT_THAT(names,
                ElementsAre("aid", "v", "po", "f", "rw", "rh", "cid", "cuid", "w", "h", "nt", "t", "probe"));
    EXPECT_EQ(request.value("cid"), "c100001");
    EXPECT_EQ(request.value("t"), now());
}

TEST_F(CdAdViewControllerTest, TheFixedAddressFollowsTypeDeviceAndParameters)
{
    using Params = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* name;
        System::DeviceProfile profile;
        CdAdType type;
        int reload;
        Params params;
        std::string address; // after the ad endpoint's base
        int cdReload;
    };
    using System::DeviceProfile;
    const std::string phone = "clientRequestWVBannerOnly?aid=ID&v=2.1.0-iOS-2.0.3.7&po=642&f=628";
    const std::vector<Case> cases = {
        {"reload 0", DeviceProfile::phone(), 1, 0, {}, phone, 15},
        {"reload -1", DeviceProfile::phone(), 1, -1, {}, phone, 60},
        {"reload 1", DeviceProfile::phone(), 1, 1, {}, phone, 15},
        {"reload 14", DeviceProfile::phone(), 1, 14, {}, phone, 15},
        {"reload 15", DeviceProfile::phone(), 1, 15, {}, phone, 15},
        {"reload 300", DeviceProfile::phone(), 1, 300, {}, phone, 300},
        {"reload 301", DeviceProfile::phone(), 1, 301, {}, phone, 300},
        {"text ad: no f, no sizes",
         DeviceProfile::phone(),
         2,
         20,
         {{"6", "320"}, {"7", "50"}, {"8", "10"}},
         "clientRequestWVTextOnly?aid=ID&v=2.1.0-iOS-2.0.3.7&po=632",
         20},
        {"rectangle: its own sizes",
         DeviceProfile::phone(),
         4,
         20,
         {{"6", "100"}, {"7", "100"}},
         phone + "&rw=300&rh=250",
         20},
        {"full screen",
         DeviceProfile::phone(),
         3,
         20,
         {{"6", "320"}, {"7", "480"}},
         "clientRequestWVFullScreenTouch?aid=ID&v=2.1.0-iOS-2.0.3.7&po=642&f=628&rw=320&rh=480",
         20},
        {"age 0", DeviceProfile::phone(), 1, 20, {{"1", "0"}}, phone, 20},
        {"age 120", DeviceProfile::phone(), 1, 20, {{"1", "120"}}, phone, 20},
        {"age 25.5", DeviceProfile::phone(), 1, 20, {{"1", "25.5"}}, phone, 20},
        {"age 25", DeviceProfile::phone(), 1, 20, {{"1", "25"}}, phone + "&a=25", 20},
        {"gender male", DeviceProfile::phone(), 1, 20, {{"2", "male"}}, phone, 20},
        {"gender Female",
         DeviceProfile::phone(),
         1,
         20,
         {{"2", "Female"}, {"1", "30"}},
         phone + "&a=30&g=Female",
         20},
        {"texts without spaces",
         DeviceProfile::phone(),
         1,
         20,
         {{"5", "Mos cow"}, {"4", "tv series drama"}, {"3", " ru"}},
         phone + "&lg=ru&k=tvseriesdrama&l=Moscow",
         20},
        {"texts encoded",
         DeviceProfile::phone(),
         1,
         20,
         {{"4", "drama&aid=1"}, {"5", "55.7,37.6"}},
         phone + "&k=drama%26aid%3D1&l=55.7%2C37.6",
         20},
        {"optional width",
         DeviceProfile::phone(),
         1,
         20,
         {{"8", "300"}, {"9", "40"}},
         phone + "&ow=300&oh=40",
         20},
        {"optional width abc", DeviceProfile::phone(), 1, 20, {{"8", "abc"}, {"9", "0"}}, phone, 20},
        {"required wins",
         DeviceProfile::phone(),
         1,
         20,
         {{"6", "320.5"}, {"8", "300"}},
         phone + "&rw=320.5",
         20},
        {"portal",
         DeviceProfile::phone(),
         1,
         20,
         {{"portal", "777"}},
         "clientRequestWVBannerOnly?aid=ID&v=2.1.0-iOS-2.0.3.7&po=777&f=628",
         20},
        {"tablet banner",
         DeviceProfile::tablet(),
         1,
         20,
         {{"6", "728"}, {"7", "90"}},
         "clientRequestWVBannerOnly?aid=ID&v=2.1.0-iPad-2.0.3.7&po=947&f=628&rw=728&rh=90",
         20},
        {"tablet text",
         DeviceProfile::tablet(),
         2,
         20,
         {},
         "clientRequestWVTextOnly?aid=ID&v=2.1.0-iPad-2.0.3.7&po=946",
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceProfile::setCurrent(c.profile);
        auto params = std::make_shared<Dictionary>();
        for (const auto& [key, value] : c.params)
            params->set(key, value);
        auto ad = banner("ID", params, c.type, c.reload);
        ASSERT_TRUE(ad);
        const CdAdViewController& controller = *ad->controller();
        EXPECT_EQ(controller.baseUrl(), AdBase + c.address);
        // (A full-screen ad's becomes 0 once it shows: it never reloads.)
        if (c.type != CdAdTypeFullScreen) {
            EXPECT_EQ(controller.cdReload(), c.cdReload);
        }
        EXPECT_EQ(controller.portal(),
                  c.profile.isPad() ? (c.type == 2 ? "946" : "947") : (c.type == 2 ? "632" : "642"));
    }
}

TEST_F(CdAdViewControllerTest, SizesAlignmentAndTestServersComeFromTheParameters)
{
    auto ad =
        banner("ID", std::make_shared<Dictionary>(Dictionary{{"6", "320.5"}, {"7", "50"}, {"10", "3"}}));
    ASSERT_TRUE(ad);
    EXPECT_DOUBLE_EQ(ad->controller()->requiredWidth(), 320.5);
    EXPECT_DOUBLE_EQ(ad->controller()->requiredHeight(), 50);
    EXPECT_EQ(ad->controller()->align(), 3);
    EXPECT_EQ(banner()->controller()->align(), 8);
    // A full-screen ad is not aligned.
    auto full = banner("ID", std::make_shared<Dictionary>(Dictionary{{"10", "3"}}), CdAdTypeFullScreen);
    EXPECT_EQ(full->controller()->align(), 8);

    // "server_domain" 0 to 5 picks one test server for every endpoint and asks for verbose ads.
    CdHosts hosts;
    for (size_t i = 0; i < hosts.testBases.size(); ++i)
        hosts.testBases[i] =
            format("https://127.0.0.1:%d/t%zu/simpleM2M/", Testing::HttpServer::closedPort(), i);
    CdHosts::set(hosts);
    auto test = banner("ID", std::make_shared<Dictionary>(Dictionary{{"server_domain", "2"}}));
    EXPECT_EQ(test->controller()->baseUrl(),
              hosts.testBases[2] +
                  "clientRequestWVBannerOnly?aid=ID&verbose=true&v=2.1.0-iOS-2.0.3.7&po=642&f=628");
    auto normal = banner("ID", std::make_shared<Dictionary>(Dictionary{{"server_domain", "6"}}));
    EXPECT_EQ(normal->controller()->baseUrl(),
              std::string(AdBase) + "clientRequestWVBannerOnly?aid=ID&v=2.1.0-iOS-2.0.3.7&po=642&f=628");
}

TEST_F(CdAdViewControllerTest, TheTailDescribesTheScreenAsHeldAndTheNetworkKind)
{
    auto ad = banner();
    ASSERT_TRUE(ad);
    const CdAdViewController& controller = *ad->controller();
    UIKit::Application::sharedApplication()->setStatusBarOrientation(
        UIKit::InterfaceOrientationLandscapeRight);
    EXPECT_THAT(*controller.getRequestUrl(), HasSubstr("&w=480&h=320&nt=WIFI&t="));
    Reachability::setOverride(Reachability::FlagsReachable | Reachability::FlagsIsWWAN);
    EXPECT_THAT(*controller.getRequestUrl(), HasSubstr("&nt=3G&t="));
    // No network at all still says WIFI.
    Reachability::setOverride(0);
    EXPECT_THAT(*controller.getRequestUrl(), HasSubstr("&nt=WIFI&t="));
}

TEST_F(CdAdViewControllerTest, TheHandshakeRunsOnceADayAndReportsTheInstallOnce)
{
    AdSupport::IdentifierManager::install("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    auto ad = banner();
    ASSERT_TRUE(ad);
    CdAdViewController& controller = *ad->controller();
    ASSERT_EQ(network().count("handshake"), 1u);
    Demo::Cadrelle::Exchange first = network().exchangesFor("handshake")[0];
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.path, "/simpleM2M/actions/createClient");
    EXPECT_EQ(first.header("Host"), "cpd.cadrelle.com");
    EXPECT_EQ(first.body, "cn=ID&v=2.1.0-iOS-2.0.3.7&idfa=E621E1F8-C36C-495A-93FC-0C247A3E6E5F"
                          "&idfv=3A7E5C9B-1D2F-4B68-8C04-7E9F1A3B5D22&install=true");
    EXPECT_EQ(controller.cid(), "c100001");
    EXPECT_EQ(controller.cuid(), "u100001");
    EXPECT_EQ(stored(controller.cdPasteboard(), "cadrelleCid"), "c100001");
    EXPECT_EQ(stored(controller.cdPasteboard(), "cadrelleCuid"), "u100001");
    EXPECT_EQ(stored(controller.appPasteboard(), "cpdRequestTime"), now());
    EXPECT_EQ(stored(controller.appPasteboard(), "installed"), "true");
    EXPECT_EQ(controller.appPasteboard()->name(), Bundle::mainBundle()->bundleIdentifier() + ".ID");
    EXPECT_FALSE(controller.adapterAdFailed());

    // A day less a second later: nothing is sent; a day later: a handshake without the install.
    clock.advance(86399);
    controller.cpdRequest(false);
    EXPECT_FALSE(controller.handshake());
    clock.advance(1);
    controller.cpdRequest(false);
    ASSERT_TRUE(settled(controller));
    ASSERT_EQ(network().count("handshake"), 2u);
    EXPECT_EQ(network().exchangesFor("handshake")[1].body,
              "cn=ID&v=2.1.0-iOS-2.0.3.7&cid=c100001&cuid=u100001&idfa=E621E1F8-C36C-495A-93FC-0C247A3E6E5F"
              "&idfv=3A7E5C9B-1D2F-4B68-8C04-7E9F1A3B5D22");
    EXPECT_EQ(stored(controller.appPasteboard(), "cpdRequestTime"), now());

    // Another banner of the same application the same day sends none and starts at once.
    auto second = CadrelleAd::initWithAppId("ID", CdAdTypeBanner, 20);
    EXPECT_FALSE(second->controller()->handshake());
    EXPECT_EQ(second->controller()->startSteps(), 1);
    EXPECT_EQ(second->controller()->cid(), "c100001");
    EXPECT_EQ(network().count("handshake"), 2u);
}

TEST_F(CdAdViewControllerTest, AFailedHandshakeStoresZeroAndKeepsTheIds)
{
    struct Case {
        const char* name;
        Demo::Cadrelle::NetworkServer::Pending answer;
    };
    const std::vector<Case> cases = {
        {"status NO", {.handshakeStatus = "NO"}},
        {"broken XML", {.broken = true}},
        {"HTTP 500", {.status = 500}},
    };
    // Ads that hand out no client id: the ids seen are the handshake's alone.
    network().setCreative("silent");
    auto ad = banner();
    ASSERT_TRUE(ad);
    CdAdViewController& controller = *ad->controller();
    int steps = controller.startSteps();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cid = controller.cid();
        const std::string cuid = controller.cuid();
        // A reply read in part would hand these out.
        network().setIds("c-other", "u-other");
        size_t sent = network().count("handshake");
        network().setNext("handshake", c.answer);
        clock.advance(86400);
        controller.cpdRequest(true);
        ASSERT_TRUE(settled(controller));
        EXPECT_EQ(network().count("handshake"), sent + 1);
        EXPECT_EQ(stored(controller.appPasteboard(), "cpdRequestTime"), "0");
        EXPECT_EQ(controller.cid(), cid);
        EXPECT_EQ(controller.cuid(), cuid);
        EXPECT_EQ(stored(controller.cdPasteboard(), "cadrelleCid"), cid);
        EXPECT_EQ(stored(controller.cdPasteboard(), "cadrelleCuid"), cuid);
        EXPECT_TRUE(controller.adapterAdFailed());
        // The ad starts all the same.
        EXPECT_EQ(controller.startSteps(), ++steps);
        // The next check tries again at once.
        network().setIds(std::string("c-") + c.name, "");
        controller.cpdRequest(false);
        EXPECT_TRUE(controller.handshake());
        ASSERT_TRUE(settled(controller));
        EXPECT_EQ(controller.cid(), std::string("c-") + c.name);
    }
}

TEST_F(CdAdViewControllerTest, TwoApplicationsOfOneDeviceShareTheClientId)
{
    auto first = banner("FIRST");
    ASSERT_TRUE(first);
    ASSERT_EQ(first->controller()->cid(), "c100001");
    const std::string pasteboards = UIKit::Pasteboard::storageDirectory();

    // A second application home in the same device folder.
    const std::string other = Testing::TestEnvironment::root() + "/other-home";
    std::filesystem::create_directories(other);
    Sandbox::setHomeDirectory(other);
    EXPECT_EQ(UIKit::Pasteboard::storageDirectory(), pasteboards);
    auto second = banner("SECOND");
    ASSERT_TRUE(second);
    ASSERT_EQ(network().count("handshake"), 2u);
    Demo::Cadrelle::Exchange handshake = network().exchangesFor("handshake")[1];
    EXPECT_EQ(handshake.value("cn"), "SECOND");
    EXPECT_EQ(handshake.value("cid"), "c100001");
    EXPECT_EQ(handshake.value("install"), "true");
    EXPECT_EQ(second->controller()->cid(), "c100001");
}

TEST_F(CdAdViewControllerTest, AStoredIdThatIsNoUTF8IsIgnored)
{
    auto shared = UIKit::Pasteboard::pasteboardWithName("cadrellePB", true);
    shared->setPersistent(true);
    shared->setItems({Dictionary{{"cadrelleCid", Data::fromString("\xff\xfe")}, {"cadrelleCuid", "u7"}}});
    auto ad = banner();
    ASSERT_TRUE(ad);
    Demo::Cadrelle::Exchange handshake = network().exchangesFor("handshake").at(0);
    EXPECT_EQ(handshake.values("cid").size(), 0u);
    EXPECT_EQ(handshake.value("cuid"), "u7");
}

// Ids come from the server's XML and from ad pages: one holding "&" or "=" must not add a
// parameter to the handshake or to the ad request.
TEST_F(CdAdViewControllerTest, EveryValueIsEncodedSoNoIdAddsAParameter)
{
    network().setIds("c1&aid=evil&x=1", "u1=2&cn=evil");
    auto ad = banner("I D&x");
    ASSERT_TRUE(ad);
    CdAdViewController& controller = *ad->controller();
    ASSERT_EQ(controller.cid(), "c1&aid=evil&x=1");
    EXPECT_EQ(network().exchangesFor("handshake")[0].values("cn"), std::vector<std::string>{"I D&x"});

    clock.advance(86400);
    controller.cpdRequest(false);
    ASSERT_TRUE(settled(controller));
    Demo::Cadrelle::Exchange handshake = network().exchangesFor("handshake").at(1);
    EXPECT_EQ(handshake.values("cn"), std::vector<std::string>{"I D&x"});
    EXPECT_EQ(handshake.values("cid"), std::vector<std::string>{"c1&aid=evil&x=1"});
    EXPECT_EQ(handshake.values("cuid"), std::vector<std::string>{"u1=2&cn=evil"});
    EXPECT_TRUE(handshake.values("aid").empty());
    EXPECT_TRUE(handshake.values("x").empty());

    ErrorPtr error;
    std::optional<Demo::Cadrelle::Exchange> sent = probe(*controller.getRequestUrl(), &error);
    ASSERT_TRUE(sent) << (error ? error->localizedDescription() : "");
    const Demo::Cadrelle::Exchange& request = *sent;
    // The fixed part drops the id's spaces; the ids are sent whole.
    EXPECT_EQ(request.values("aid"), std::vector<std::string>{"ID&x"});
    EXPECT_EQ(request.values("cid"), std::vector<std::string>{"c1&aid=evil&x=1"});
    EXPECT_EQ(request.values("cuid"), std::vector<std::string>{"u1=2&cn=evil"});
    EXPECT_TRUE(request.values("x").empty());
    EXPECT_TRUE(request.values("cn").empty());
}

// The daily check each reload makes must not start the ad a second time (for a full-screen ad:
// a second window over the first), whether the handshake it sends succeeds or fails.
TEST_F(CdAdViewControllerTest, TheEndOfAHandshakeStartsTheAdOnlyWhenTheCheckAskedTo)
{
    for (CdAdType type : {CdAdTypeBanner, CdAdTypeFullScreen}) {
        SCOPED_TRACE(type);
        auto ad = banner("ID" + std::to_string(type), nullptr, type);
        ASSERT_TRUE(ad);
        CdAdViewController& controller = *ad->controller();
        ASSERT_EQ(controller.startSteps(), 1);
        for (bool fails : {false, true}) {
            size_t sent = network().count("handshake");
            if (fails)
                network().setNext("handshake", Demo::Cadrelle::NetworkServer::Pending{.status = 503});
            clock.advance(86400);
            controller.cpdRequest(false);
            ASSERT_TRUE(settled(controller));
            EXPECT_EQ(network().count("handshake"), sent + 1);
            EXPECT_EQ(controller.startSteps(), 1) << (fails ? "failed" : "succeeded");
        }
        // A check asked to start while one is in flight starts the ad once, when it ends.
        clock.advance(86400);
        controller.cpdRequest(false);
        controller.cpdRequest(true);
        ASSERT_TRUE(settled(controller));
        EXPECT_EQ(controller.startSteps(), 2);
    }
}

// The application drops a banner at every settings fetch: its controller, views and handshake
// go with it.
TEST_F(CdAdViewControllerTest, ADroppedBannerTakesItsControllerAndHandshakeWithIt)
{
    Testing::HttpServer registration;
    registration.setStallAfterAccept(true);
    ASSERT_TRUE(registration.start());
    CdHosts::set(CdHosts::allAt(registration.origin()));

    auto ad = CadrelleAd::initWithAppId("ID", CdAdTypeBanner, 20);
    ASSERT_TRUE(ad);
    window->addSubview(ad);
    std::weak_ptr<CadrelleAd> weakAd = ad;
    std::weak_ptr<CdAdViewController> weakController = ad->controller();
    std::weak_ptr<URLConnection> weakHandshake = ad->controller()->handshake();
    ASSERT_FALSE(weakHandshake.expired());
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return registration.acceptedConnections() == 1; }, Wait));

    ad->removeFromSuperview();
    ad.reset();
    EXPECT_TRUE(weakAd.expired());
    EXPECT_TRUE(weakController.expired());
    // The load was cancelled: the connection let go of itself and closed its socket.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return weakHandshake.expired(); }, Wait));
    EXPECT_TRUE(registration.waitForNoOpenConnections(Wait));
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(registration.acceptedConnections(), 1u);
    auto app = UIKit::Pasteboard::pasteboardWithName(Bundle::mainBundle()->bundleIdentifier() + ".ID", false);
    ASSERT_TRUE(app);
    EXPECT_EQ(stored(app, "cpdRequestTime"), "(none)");
}

class CdHandshakeHostileTest : public testing::TestWithParam<Testing::HostileCase> {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        Reachability::setOverride(Reachability::FlagsReachable);
        ASSERT_TRUE(server.start());
        CdHosts::set(CdHosts::allAt(server.origin()));
    }
    void TearDown() override
    {
        Reachability::setOverride(std::nullopt);
        CdHosts::reset();
    }
    Testing::HttpServer server;
    Testing::LogCapture log;
};

// A registration endpoint whose reply never ends well: the handshake fails within its limits as
// any failed handshake does (time "0", no id, the ad started), and nothing of the reply is kept.
TEST_P(CdHandshakeHostileTest, TheHandshakeFailsWithinItsLimits)
{
    const Testing::HostileCase& hostile = GetParam();
    Testing::serveHostile(server, "/simpleM2M/actions/createClient", hostile.answer, "text/xml");
    Testing::HostileRun run(hostile);
    auto ad = CadrelleAd::initWithAppId("ID", CdAdTypeBanner, 20);
    ASSERT_TRUE(ad);
    const CdAdViewController& controller = *ad->controller();
    ASSERT_TRUE(
        run.waitUntil([&] { return !controller.handshake(); }, CdAdViewController::HandshakeTimeLimit));

    EXPECT_TRUE(log.contains(run.limitLogLine(CdAdViewController::HandshakeTimeLimit)));
    auto time = controller.appPasteboard()->dataForPasteboardType("cpdRequestTime");
    EXPECT_EQ(time ? time->toString() : "", "0");
    EXPECT_EQ(controller.cid(), "");
    EXPECT_TRUE(controller.adapterAdFailed());
    EXPECT_EQ(controller.startSteps(), 1);
    run.expectWithin(16, 0.1, std::string("handshake: ") + hostile.name);
}

INSTANTIATE_TEST_SUITE_P(Answers, CdHandshakeHostileTest, testing::ValuesIn(Testing::hostileCases()),
                         [](const auto& info) { return Testing::hostileCaseName(info.param); });

namespace CdAdOutcomeTests {

// What the application hears from an ad, in order.
class Told : public CadrelleAdDelegate {
public:
    void CdAdReceived() override { names.push_back("Received"); }
    void CdDefaultAdReceived() override { names.push_back("DefaultReceived"); }
    void CdAdFailed() override { names.push_back("Failed"); }
    std::vector<std::string> names;
};

} // namespace CdAdOutcomeTests

// Each of the network's creatives, on a banner and on a full-screen ad: the page's answer is
// told to the application as the outcome table says, and a full-screen ad stays in the kit's
// window or leaves it, giving the application's window back.
TEST_F(CdAdViewControllerTest, EachCreativesAnswerIsToldAndKeepsOrClosesTheFullScreenAd)
{
    using CdAdOutcomeTests::Told;
    struct Case {
        const char* creative;
        std::vector<std::string> told;
        bool keepsFullScreen;
    } cases[] = {
        {"click", {"Received"}, true},
        {"ok", {"Received"}, true},
        {"house", {"DefaultReceived"}, true},
        {"internal", {"Failed"}, false},
        {"invalid", {"Failed"}, false},
        {"unknown", {"DefaultReceived"}, false},
        {"silent", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.creative);
        ASSERT_TRUE(network().setCreative(c.creative));

        // A banner in a slot of the key window.
        auto told = std::make_shared<Told>();
        auto ad = banner();
        ASSERT_TRUE(ad);
        ad->setDelegate(told);
        window->addSubview(ad);
        auto view = ad->controller()->adView();
        ASSERT_TRUE(view);
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return !view->cdWebView()->isHidden(); }, Wait));
        EXPECT_EQ(told->names, c.told) << "banner";
        ad->removeFromSuperview();
        ad.reset();

        // A full-screen ad over the application's window.
        auto fullTold = std::make_shared<Told>();
        ASSERT_TRUE(CadrelleAd::DisplayAd("ID", CdAdTypeFullScreen, nullptr, 20, nullptr, fullTold));
        auto key = UIKit::Application::sharedApplication()->keyWindow();
        ASSERT_TRUE(key);
        auto fsView =
            std::dynamic_pointer_cast<CdAdView>(key->subviews().empty() ? nullptr : key->subviews().front());
        ASSERT_TRUE(fsView) << "the kit's window is key";
        std::weak_ptr<CdAdViewController> controller = fsView->cdAdViewController();
        ASSERT_TRUE(RunLoop::main().runUntil(
            [&] {
                return !fsView->error().empty() || !fsView->cdWebView()->isHidden() || !controller.lock();
            },
            Wait));
        RunLoop::main().runUntil([&] { return false; }, std::chrono::milliseconds(200));
        EXPECT_EQ(fullTold->names, c.told) << "full screen";
        auto shown = controller.lock();
        EXPECT_EQ(shown && shown->cdWindow(), c.keepsFullScreen);
        if (!c.keepsFullScreen) {
            EXPECT_EQ(UIKit::Application::sharedApplication()->keyWindow(), window)
                << "the application's back";
        }
        CdTesting::closeFullScreenAds();
        EXPECT_EQ(UIKit::Application::sharedApplication()->keyWindow(), window);
    }
}

} // namespace CdAdViewControllerTests
