// The ad protocol's bytes: a fixed request and answer against byte tables written by hand from
// the schemas' field order, and answers that libavro alone would mishandle (lengths it would
// allocate, strings it would leak when cut off) refused by the check before it reads them.
#include "sdk/zorvelads/AdLogRequest.h"
#include "sdk/zorvelads/AdLogResponse.h"
#include "sdk/zorvelads/AdRequest.h"
#include "sdk/zorvelads/AdResponse.h"
#include "sdk/zorvelads/detail/AdSchemas.h"
#include "sdk/zorvelads/detail/Avro.h"
#include "sdk/zorvelads/tests/AdFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace AdFixtures;

AdRequest::Record fixedRecord()
{
    AdRequest::Record record;
    record.apiKey = "K";
    record.agentVersion = "115";
    record.adSpaceName = "S";
    record.sessionId = 1000;
    record.adReportedIds = {{2, Foundation::Data(Bytes{0x01, 0x00})}};
    record.lat = 1.5f;
    record.lon = -2.0f;
    record.testDevice = true;
    record.bindings = {1, 2, 3, 4, 5};
    record.viewWidth = 320;
    record.viewHeight = 50;
    record.screenWidth = 768;
    record.screenHeight = 1024;
    record.locale = "ru_RU";
    record.timezone = "UTC";
    record.osVersion = "6.1";
    record.devicePlatform = "iPad3,1";
    record.adspacePlacement = 2;
    record.keywords = {{"k", "v"}};
    record.refresh = false;
    record.canDoSKAppStore = false;
    record.networkStatus = 2;
    record.frequencyCapInfos = {{"h", 1, -1, 3, 5, -1, 0}};
    return record;
}

// clang-format off
const Bytes FixedRequestBytes = join({
    text("K"), text("115"), text("S"),              // apiKey, agentVersion, adSpaceName
    {0xD0, 0x0F},                                   // sessionId 1000
    {0x02, 0x04, 0x04, 0x01, 0x00, 0x00},           // adReportedIds: [type 2, id 01 00]
    {0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0}, // location 1.5, -2.0
    {0x01},                                         // testDevice
    {0x0A, 0x02, 0x04, 0x06, 0x08, 0x0A, 0x00},     // bindings 1 to 5
    {0x80, 0x05, 0x64, 0x80, 0x0C, 0x80, 0x10},     // adViewContainer 320 50 768 1024
    text("ru_RU"), text("UTC"), text("6.1"), text("iPad3,1"), // locale, timezone, osVersion, devicePlatform
    {0x04},                                         // testAds 2
    {0x02}, text("k"), text("v"), {0x00},           // keywords {k: v}
    {0x00, 0x00, 0x04},                             // refresh, canDoSKAppStore, networkStatus 2
    {0x02}, text("h"), {0x02, 0x01, 0x06, 0x0A, 0x01, 0x00}, {0x00}, // frequencyCapInfos
});
// clang-format on

std::optional<AdResponse::Units> parse(const Bytes& bytes)
{
    return std::make_shared<AdResponse>()->parseAdResponse(bytes.data(), bytes.size());
}

TEST(AdWireTest, TheFixedRequestEncodesToTheHandWrittenBytes)
{
    auto request = std::make_shared<AdRequest>();
    std::optional<Foundation::Data> body = request->encodeRecord(fixedRecord());
    ASSERT_TRUE(body);
    EXPECT_EQ(body->storage(), FixedRequestBytes);
}

TEST(AdWireTest, TheFixedAnswerDecodesIntoItsUnit)
{
    std::optional<AdResponse::Units> units = parse(FixedResponseBytes);
    ASSERT_TRUE(units);
    ASSERT_EQ(units->size(), 1u);
    const ZorvelAdUnit& unit = *units->front();
    EXPECT_EQ(unit.adSpace(), "S");
    EXPECT_EQ(unit.expiration(), 7);
    EXPECT_EQ(unit.combinable(), 1);
    EXPECT_EQ(unit.groupId(), "grp");
    EXPECT_EQ(unit.idHash(), "h");
    EXPECT_EQ(unit.serveTime(), 1000);
    EXPECT_EQ(unit.newCap(), 3);
    EXPECT_EQ(unit.prevCap(), -1);
    EXPECT_EQ(unit.prevCapType(), 0);
    EXPECT_EQ(unit.expirationTime(), 2000);
    EXPECT_EQ(unit.views(), 0);
    ASSERT_EQ(unit.adFrames().size(), 1u);
    const ZorvelAdFrame& frame = *unit.adFrames().front();
    EXPECT_EQ(frame.binding(), 2);
    EXPECT_EQ(frame.display(), "<b>");
    EXPECT_EQ(frame.content(), "c");
    EXPECT_EQ(frame.adLogGUID(), "g");
    EXPECT_FALSE(frame.frameClosed());
    ASSERT_TRUE(frame.adSpaceLayout());
    EXPECT_EQ(frame.adSpaceLayout()->adWidth(), 320);
    EXPECT_EQ(frame.adSpaceLayout()->adHeight(), 50);
    EXPECT_EQ(frame.adSpaceLayout()->fix(), "both");
    EXPECT_TRUE(frame.adSpaceLayout()->isTakeover());
    EXPECT_EQ(frame.adSpaceLayout()->alignment(), "b-c");
    ASSERT_EQ(frame.adCallbacks().size(), 1u);
    const auto& rule = frame.adCallbacks().at("clicked");
    EXPECT_EQ(rule->event(), "clicked");
    EXPECT_EQ(rule->actions(), std::vector<std::string>{});
}

TEST(AdWireTest, AnAnswerWithoutUnitsIsAnEmptyList)
{
    std::optional<AdResponse::Units> units = parse(Bytes{0x00, 0x02, 0x02, 0x65, 0x00});
    ASSERT_TRUE(units);
    EXPECT_TRUE(units->empty());
}

// Hostile answers that libavro would read into a huge allocation, a leak or garbage: each is
// refused before libavro sees it.
TEST(AdWireTest, HostileAnswersAreRefusedBeforeLibavroReadsThem)
{
    const Bytes goodStart = join({{0x02}, text("S"), {0x0E, 0x02}}); // one unit, one frame, then the binding
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"a string length of 4 GiB", {0x02, 0x80, 0x80, 0x80, 0x80, 0x20, 0x00}},
        {"a negative string length", {0x02, 0x01, 0x53, 0x00}},
        {"the most negative string length",
         {0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
        {"a long varint of eleven bytes", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
        {"a long varint past 64 bits", {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x02}},
        {"an int varint of six bytes", join({goodStart, {0x80, 0x80, 0x80, 0x80, 0x80, 0x00}})},
        {"an int varint past 32 bits", join({goodStart, {0xFF, 0xFF, 0xFF, 0xFF, 0x7F}})},
        {"a block count past the bytes left", {0xD0, 0x0F, 0x00}},
        {"a negative block count with a size past the end", {0x01, 0x7E, 0x00}},
        {"a negative block count with a negative size", {0x01, 0x01, 0x00}},
        {"the most negative block count", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
        {"an empty body", {}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        std::string error;
        EXPECT_FALSE(
            Avro::checkAgainstSchema(ZorvelAdSchemas::schema(ZorvelAdSchemas::Name::AdResponse).get(),
                                     each.bytes.data(), each.bytes.size(), &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(parse(each.bytes));
    }
}

// Cut off anywhere, the fixed answer is refused: libavro would leak the string it was reading.
TEST(AdWireTest, EveryTruncationOfAnAnswerIsRefused)
{
    for (size_t length = 0; length < FixedResponseBytes.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(parse(Bytes(FixedResponseBytes.begin(), FixedResponseBytes.begin() + long(length))));
    }
}

// A negative block count is followed by the block's size in bytes; both forms read alike.
TEST(AdWireTest, ABlockWithItsSizeReadsLikeAPlainBlock)
{
    Bytes sized = join({{0x00, 0x01, 0x04}, text("e"), {0x00}}); // no units; errors: count -1, size 2
    std::optional<AdResponse::Units> units = parse(sized);
    ASSERT_TRUE(units);
    EXPECT_TRUE(units->empty());
}

// libavro's JSON stops a bytes value at its first NUL: a buffer sized by it alone is too short.
TEST(AdWireTest, AnEncodeBufferHoldsBytesFullOfNuls)
{
    Avro::Schema schema = Avro::Schema::parse("{\"type\":\"bytes\"}");
    ASSERT_TRUE(schema);
    const Bytes zeros(100, 0);
    Avro::Datum datum(avro_bytes(reinterpret_cast<const char*>(zeros.data()), int64_t(zeros.size())));
    std::optional<Bytes> encoded = Avro::encode(schema, datum.get());
    ASSERT_TRUE(encoded);
    EXPECT_EQ(*encoded, join({{0xC8, 0x01}, zeros}));
}

TEST(AdWireTest, EverySchemaTextParses)
{
    using ZorvelAdSchemas::Name;
    for (Name name :
         {Name::AdRequest, Name::AdReportedId, Name::FrequencyCapInfo, Name::Location, Name::AdViewContainer,
          Name::TestAds, Name::AdResponse, Name::AdUnit, Name::AdFrame, Name::Callback, Name::AdSpaceLayout,
          Name::SdkLogRequest, Name::SdkAdLog, Name::SdkAdEvent, Name::LogReportedId, Name::SdkLogResponse}) {
        SCOPED_TRACE(ZorvelAdSchemas::text(name));
        EXPECT_TRUE(ZorvelAdSchemas::schema(name));
    }
    EXPECT_TRUE(std::make_shared<AdRequest>()->initSchema());
    EXPECT_TRUE(std::make_shared<AdResponse>()->initSchema());
    EXPECT_TRUE(std::make_shared<AdLogRequest>()->initSchema());
    EXPECT_TRUE(std::make_shared<AdLogResponse>()->initSchema());
}

// clang-format off
const Bytes FixedLogRequestBytes = join({
    text("K"),                                      // apiKey
    {0x02, 0x08, 0x02, 0xAB, 0x00},                 // adReportedIds: [type 4, id AB]
    {0x02},                                         // sdkAdLogs: one
    {0xD0, 0x0F}, text("g"),                        //   sessionId 1000, adLogGUID
    {0x02}, text("clicked"),                        //   sdkAdEvents: one, type
    {0x02}, text("x"), text("1"), {0x00},           //     params {x: 1}
    {0x0A}, {0x00},                                 //     timeOffset 5; end of events
    {0x00},                                         // end of logs
    {0xA0, 0x1F}, {0x00},                           // agentTimestamp 2000, testDevice
});
// clang-format on

TEST(AdWireTest, TheFixedLogUploadEncodesToTheHandWrittenBytes)
{
    AdLogRequest::Record record;
    record.apiKey = "K";
    record.adReportedIds = {{4, Foundation::Data(Bytes{0xAB})}};
    record.sdkAdLogs = {{1000, "g", {{"clicked", {{"x", "1"}}, 5}}}};
    record.agentTimestamp = 2000;
    std::optional<Foundation::Data> body = std::make_shared<AdLogRequest>()->encodeRecord(record);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->storage(), FixedLogRequestBytes);
}

// "success" in any case confirms; a cut-off or hostile answer is refused before libavro reads it.
TEST(AdWireTest, TheLogAnswerConfirmsOnlyASuccess)
{
    struct Case {
        const char* what;
        Bytes bytes;
        bool read, success;
    } cases[] = {
        {"SUCCESS with an error text", join({text("SUCCESS"), {0x02}, text("e"), {0x00}}), true, true},
        {"success", join({text("success"), {0x00}}), true, true},
        {"failure", join({text("failure"), {0x00}}), true, false},
        {"cut off inside the result", {0x0E, 0x73, 0x75}, false, false},
        {"a result of 4 GiB", {0x80, 0x80, 0x80, 0x80, 0x20, 0x00}, false, false},
        {"an empty body", {}, false, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        auto response = std::make_shared<AdLogResponse>();
        EXPECT_EQ(response->parseAdLogResponse(each.bytes.data(), each.bytes.size()), each.read);
        EXPECT_EQ(response->isResultSuccess(), each.success);
    }
    auto response = std::make_shared<AdLogResponse>();
    Bytes withError = join({text("SUCCESS"), {0x02}, text("e"), {0x00}});
    ASSERT_TRUE(response->parseAdLogResponse(withError.data(), withError.size()));
    EXPECT_EQ(response->errors(), std::vector<std::string>{"e"});
}

} // namespace
