#include "sdk/drovane/tests/DrovaneTestSupport.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/RunLoop.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Hook.h"
#include "platform/runtime/Messages.h"
#include "platform/runtime/Properties.h"
#include "sdk/drovane/DVCompanionSupport.h"
#include "sdk/drovane/DVLogger.h"
#include "sdk/drovane/DVMethodProfiler.h"
#include "sdk/drovane/DVMetricSet.h"
#include "testing/LogCapture.h"

#include <fstream>

using namespace DrovaneTesting;
using Foundation::Object;
using Foundation::Value;

namespace {

// A second request class with the request library's interface.
class CompanionRequest : public Object {
public:
    std::string_view className() const override { return "CP_HttpRequest"; }
    std::string url = "http://127.0.0.1:9/companion";
    std::vector<std::string> headers;
    int ownFinishes = 0;
};

void registerCompanion()
{
    Runtime::registerClass({.name = "CP_HttpRequest"});
    Runtime::registerProperty(
        "CP_HttpRequest", "url",
        Runtime::getterOf<CompanionRequest>([](const CompanionRequest& r) { return r.url; }));
    Runtime::registerProperty("CP_HttpRequest", "responseStatusCode",
                              [](const Object&) { return Value(201); });
    Runtime::registerProperty("CP_HttpRequest", "totalBytesRead",
                              [](const Object&) { return Value::unsignedNumber(33); });
    Runtime::registerMethod(
        "CP_HttpRequest", "addRequestHeader:value:",
        Runtime::methodOf<CompanionRequest>(
            [](CompanionRequest& r, const Foundation::Array& a) { r.headers.push_back(a.at(0).string()); }));
    for (const char* method : {"main", "requestStarted", "loadRequest"})
        Runtime::defineHook<void(Object&)>("CP_HttpRequest", method, [](Object&) {});
    Runtime::defineHook<void(Object&)>("CP_HttpRequest", "requestFinished",
                                       [](Object& r) { ++static_cast<CompanionRequest&>(r).ownFinishes; });
    Runtime::defineHook<void(Object&, const Foundation::ErrorPtr&)>(
        "CP_HttpRequest", "failWithError", [](Object&, const Foundation::ErrorPtr&) {});
}

class DrovaneCompanionTest : public CollectorFixture {};

TEST(DrovaneCompanion, AnAbsentClassIsNeitherInstrumentedNorRemoved)
{
    DVLogger::setLogLevels(8);
    Testing::LogCapture log;
    EXPECT_FALSE(DVCompanionSupport::instrumentCompanion());
    EXPECT_FALSE(DVCompanionSupport::deinstrumentCompanion());
    EXPECT_EQ(log.count("CP_HttpRequest is not present; skipping instrumentation"), 2u);
    EXPECT_FALSE(DVCompanionSupport::isHooked("requestStarted"));
}

TEST_F(DrovaneCompanionTest, APresentClassIsMeasuredWithoutTheHeader)
{
    registerCompanion();
    DVLogger::setLogLevels(8);
    Testing::LogCapture log;
    auto agent = start();
    EXPECT_TRUE(log.contains("CP_HttpRequest is present; setting up instrumentation"));
    EXPECT_TRUE(log.contains("This CP_HttpRequest is pretty old; instrumenting loadRequest"));
    EXPECT_FALSE(DVCompanionSupport::isHooked("main"));

    auto request = std::make_shared<CompanionRequest>();
    auto point = [](const char* method) {
        return Runtime::hookNamed<void(Object&)>("CP_HttpRequest", method);
    };
    point("main")->call(*request);
    point("requestStarted")->call(*request);
    point("requestFinished")->call(*request);
    EXPECT_TRUE(request->headers.empty()) << "no X-Drovane-ID";
    EXPECT_EQ(request->ownFinishes, 1);
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return agent->lifetimeRequestCount() == 1; },
                                                     std::chrono::seconds(10)));
    auto transaction = agent->transactionData().at(0);
    EXPECT_EQ(transaction->objectAtIndex(0).string(), request->url);
    EXPECT_EQ(transaction->objectAtIndex(3).intValue(), 201);
    EXPECT_EQ(transaction->objectAtIndex(6).intValue(), 33);
}

TEST(DrovaneMetric, SummariesOfSeries)
{
    struct Row {
        std::vector<double> values;
        int64_t count;
        double total, min, max, sumOfSquares;
    };
    const Row rows[] = {
        {{1, 2, 3}, 3, 6, 1, 3, 2},
        {{}, 0, 0, 0, 0, 0},
        {{5}, 1, 5, 5, 5, 0},
        {{4, -2}, 2, 2, -2, 4, 18},
    };
    for (const Row& row : rows) {
        DVMetric metric("m");
        for (double value : row.values)
            metric.addValue(value);
        auto summary = metric.asDictionary();
        EXPECT_EQ(summary["count"].integerValue(), row.count);
        EXPECT_DOUBLE_EQ(summary["total"].doubleValue(), row.total);
        EXPECT_DOUBLE_EQ(summary["min"].doubleValue(), row.min);
        EXPECT_DOUBLE_EQ(summary["max"].doubleValue(), row.max);
        EXPECT_DOUBLE_EQ(summary["sum_of_squares"].doubleValue(), row.sumOfSquares);
    }
    DVMetricSet set;
    set.addValue(1, "a");
    set.addValue(3, "a");
    set.addValue(2, "b");
    auto summary = set.asDictionary();
    EXPECT_EQ(summary["a"]["count"].integerValue(), 2);
    EXPECT_EQ(summary["b"]["total"].doubleValue(), 2.0);
    set.reset();
    EXPECT_EQ(set.asDictionary().size(), 0u);
}

TEST(DrovaneMethodProfiler, ClassifiesReturnTypesAndRefusesStructures)
{
    const std::pair<std::string, int> rows[] = {
        {"", 0},  {"B", 1}, {"c", 1}, {"S", 2}, {"s", 2}, {"q", 8},  {"d", 8},
        {"Q", 8}, {"v", 0}, {"i", 4}, {"f", 4}, {"@", 4}, {"^v", 4}, {"^{CGRect=dddd}", 4}};
    for (const auto& [encoding, typeClass] : rows)
        EXPECT_EQ(DVMethodProfiler::returnTypeClass(encoding), typeClass) << encoding;
    for (const char* encoding : {"{CGRect=dddd}", "@?"})
        EXPECT_THROW(DVMethodProfiler::returnTypeClass(encoding), Foundation::Exception) << encoding;
}

class Thing : public Object {
public:
    std::string_view className() const override { return "ProfiledThing"; }
    int calls = 0;
};

TEST(DrovaneMethodProfiler, WrapsTheConfiguredMethodsAndEachStillAnswersAsBefore)
{
    Runtime::registerClass({.name = "ProfiledThing"});
    auto method = [](Value answer) {
        return [answer](Object& target, const Foundation::Array&) {
            ++static_cast<Thing&>(target).calls;
            return answer;
        };
    };
    Runtime::registerMethod("ProfiledThing", "count", method(7), {"i", "@", ":"});
    Runtime::registerMethod("ProfiledThing", "ratio", method(0.25), {"d", "@", ":"});
    Runtime::registerMethod("ProfiledThing", "name", method("thing"), {"@", "@", ":"});
    Runtime::registerMethod("ProfiledThing", "frame", method(0), {"{CGRect=dddd}", "@", ":"});

    std::string folder = Testing::TestEnvironment::makeTempDir("profiled");
    std::ofstream(folder + "/drovane_profiler.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>"
           "<dict><key>class</key><string>ProfiledThing</string><key>method</key><string>count</string></"
           "dict>"
           "<dict><key>class</key><string>ProfiledThing</string><key>method</key><string>ratio</string></"
           "dict>"
           "<dict><key>class</key><string>ProfiledThing</string><key>method</key><string>name</string></dict>"
           "<dict><key>class</key><string>Missing</string><key>method</key><string>count</string></dict>"
           "<dict><key>class</key><string>ProfiledThing</string><key>method</key><string>missing</string></"
           "dict>"
           "</array></plist>\n";
    Foundation::Bundle::setMainBundlePath(folder);

    auto profiler = std::make_shared<DVMethodProfiler>();
    EXPECT_EQ(profiler->parseConfigurationFile().size(), 5u);
    Thing thing;
    EXPECT_EQ(Runtime::perform(thing, "count")->intValue(), 7);
    EXPECT_DOUBLE_EQ(Runtime::perform(thing, "ratio")->doubleValue(), 0.25);
    EXPECT_EQ(Runtime::perform(thing, "name")->string(), "thing");
    EXPECT_EQ(thing.calls, 3) << "each call reaches the method's own implementation once";
    // The method's own implementation now lives under the added selector, with its types.
    EXPECT_EQ(Runtime::methodTypeEncoding("ProfiledThing", "swizzle_count"),
              (std::vector<std::string>{"i", "@", ":"}));
    EXPECT_EQ(Runtime::perform(thing, "swizzle_count")->intValue(), 7);
    EXPECT_EQ(thing.calls, 4);
    EXPECT_FALSE(Runtime::instancesRespondToSelector("ProfiledThing", "swizzle_missing"));
    EXPECT_EQ(profiler->metricNameForClassNamed("ProfiledThing", "count"),
              "Mobile/iOS/Profiler/ProfiledThing/count/Time");

    try {
        profiler->profileMethodNamed("frame", "ProfiledThing");
        ADD_FAILURE() << "a structure was wrapped";
    } catch (const Foundation::Exception& exception) {
        EXPECT_EQ(exception.name(), "DVInvalidReturnTypeException");
        EXPECT_EQ(exception.reason(), "Unsupported return type.");
        EXPECT_EQ(exception.userInfo()["type"].string(), "{CGRect=dddd}");
        EXPECT_EQ(exception.userInfo()["class"].string(), "ProfiledThing");
        EXPECT_EQ(exception.userInfo()["method"].string(), "frame");
    }
}

TEST(DrovaneMethodProfiler, WithoutItsResourceItWrapsNothing)
{
    useBundle("Kelmora");
    auto profiler = DVMethodProfiler::sharedInstance();
    EXPECT_FALSE(profiler->configurationFilePath());
    EXPECT_TRUE(profiler->parseConfigurationFile().empty());
    EXPECT_EQ(profiler, DVMethodProfiler::sharedInstance());
}

} // namespace
