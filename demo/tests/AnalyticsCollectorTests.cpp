#include "demo/DemoServer.h"
#include "demo/zorvel/Collector.h"
#include "demo/zorvel/EnvelopeReader.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/URL.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/TrustSettings.h"
#include "platform/network/URLConnection.h"
#include "testing/AnalyticsReports.h"
#include "testing/LogCapture.h"
#include "testing/TestEnvironment.h"
#include "testing/demo/DemoPeer.h"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace Foundation;
using Demo::Analytics::readEnvelope;
namespace Golden = Testing::AnalyticsReports;

namespace {

// The body with its last four bytes replaced by the CRC-32 of the rest (for cases that must
// fail on something other than the checksum).
std::string withChecksum(std::string body)
{
    body.resize(body.size() - 4);
    uint32_t crc = uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
    for (int shift = 24; shift >= 0; shift -= 8)
        body += char(crc >> shift);
    return body;
}

TEST(AnalyticsEnvelopeReaderTest, ReadsTheEmptyListEnvelope)
{
    Demo::Analytics::ReadResult result = readEnvelope(Golden::bytes(Golden::EmptyEnvelope));
    ASSERT_TRUE(result.envelope) << result.error;
    const Demo::Analytics::Envelope& e = *result.envelope;
    EXPECT_EQ(e.formatVersion, 26);
    EXPECT_EQ(e.deviceFamily, 8);
    EXPECT_EQ(e.agentVersion, 115);
    EXPECT_EQ(e.sentAt, 1357041661500);
    EXPECT_EQ(e.apiKey, "KEY");
    EXPECT_EQ(e.appVersion, "1.0");
    EXPECT_TRUE(e.identifiers.empty());
    EXPECT_EQ(e.firstUse, 1357041600000);
    ASSERT_EQ(e.deviceProperties.size(), 4u);
    EXPECT_EQ(e.deviceProperties[3], (std::pair<std::string, std::string>("scr.height", "1024")));
    EXPECT_FALSE(e.pushToken);
    EXPECT_TRUE(e.sessions.empty());
    EXPECT_EQ(e.checksum, 0x03B3C10Fu);
}

TEST(AnalyticsEnvelopeReaderTest, ReadsSessionRecordsWithEventsErrorsAndCrashEntries)
{
    Demo::Analytics::ReadResult result = readEnvelope(Golden::twoRecordEnvelope());
    ASSERT_TRUE(result.envelope) << result.error;
    const Demo::Analytics::Envelope& e = *result.envelope;
    EXPECT_EQ(e.deviceFamily, 2);
    ASSERT_EQ(e.identifiers.size(), 2u);
    EXPECT_EQ(e.identifiers[0].kind, 7);
    EXPECT_EQ(e.identifiers[1].value, "VN1");
    EXPECT_EQ(e.pushToken, "tk");
    ASSERT_EQ(e.launchOptions.size(), 1u);
    EXPECT_EQ(e.launchOptions[0].first, "UIApplicationLaunchOptionsURLKey");
    EXPECT_EQ(e.launchOptions[0].second, std::vector<std::string>{"k://open?1"});
    ASSERT_EQ(e.sessions.size(), 2u);

    const Demo::Analytics::SessionRecord& crashed = e.sessions[0];
    EXPECT_EQ(crashed.length, -1);
    EXPECT_EQ(crashed.gender, 0xFF);
    EXPECT_FALSE(crashed.birthYear);
    ASSERT_EQ(crashed.events.size(), 1u);
    EXPECT_EQ(crashed.events[0].startOffset, -1500);
    EXPECT_EQ(crashed.errorTotal, 3);
    ASSERT_EQ(crashed.errors.size(), 3u);
    EXPECT_EQ(crashed.errors[1].number, 5);
    EXPECT_FALSE(crashed.errors[1].report);
    EXPECT_EQ(crashed.errors[2].number, 6);
    EXPECT_EQ(crashed.errors[2].type, 3);
    EXPECT_EQ(crashed.errors[2].report, std::string("\xDE\xAD\xBE\xEF"));

    const Demo::Analytics::SessionRecord& crashOnly = e.sessions[1];
    EXPECT_EQ(crashOnly.length, 30000);
    EXPECT_EQ(crashOnly.gender, 1);
    EXPECT_EQ(crashOnly.birthYear, 410227200000);
    ASSERT_EQ(crashOnly.errors.size(), 1u);
    EXPECT_EQ(crashOnly.errors[0].number, 1);
    EXPECT_EQ(e.eventCount(), 1u);
    EXPECT_EQ(e.errorCount(), 4u);
}

TEST(AnalyticsEnvelopeReaderTest, RefusesMalformedEnvelopesNamingWhy)
{
    const std::string good = Golden::twoRecordEnvelope();
    // Offsets into TwoRecordEnvelopeHead: 1 the format's low byte, 39 the advertising
    // identifier's kind, 73 the push-token flag.
    auto patched = [&](size_t at, char byte) {
        std::string body = good;
        body[at] = byte;
        return withChecksum(body);
    };
    std::string trailing = good;
    trailing.insert(good.size() - 4, "\x00", 1);
    std::string longText =
        Golden::bytes("00 1A 00 00 0000000000000000 0000 0002 0073 0000000000000000 01 00");
    longText += std::string(256, 'a');

    struct Case {
        const char* name;
        std::string body;
        const char* reason;
    } cases[] = {
        {"empty", "", "has no checksum"},
        {"flipped byte",
         [&] {
             std::string b = good;
             b[20] ^= 1;
             return b;
         }(),
         "does not match"},
        {"other format", patched(1, 0x1B), "format version 27 is not 26"},
        {"unknown identifier kind", patched(39, 0x05), "identifier kind 5 is unknown"},
        {"flag neither 0 nor 1", patched(73, 0x02), "push token present: flag 2"},
        {"bytes after the records", withChecksum(trailing), "1 bytes follow the last session record"},
        {"cut short", withChecksum(good.substr(0, 20) + "0000"),
         "sent at: 8 bytes wanted, 6 left at offset 18"},
        {"text over 255 units", withChecksum(longText + "0000"),
         "API key: text longer than 255 UTF-16 units"},
    };
    for (const Case& c : cases) {
        Demo::Analytics::ReadResult result = readEnvelope(c.body);
        EXPECT_FALSE(result.envelope) << c.name;
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << c.name << ": " << result.error;
    }
}

struct Posted {
    int status = 0;
    bool answered = false;
};

Posted post(const std::string& url, const std::string& body)
{
    auto request = MutableURLRequest::create(URL::fromString(url),
                                             URLRequestCachePolicy::ReloadIgnoringLocalCacheData, 20);
    request->setHTTPMethod("POST");
    request->setValue("application/octet-stream", "content-type");
    request->setHTTPBody(Data::fromString(body));
    URLResponsePtr response;
    ErrorPtr error;
    URLConnection::sendSynchronousRequest(request, &response, &error);
    auto http = std::dynamic_pointer_cast<HTTPURLResponse>(response);
    return {http ? int(http->statusCode()) : 0, bool(http)};
}

TEST(AnalyticsCollectorTest, KeepsAndLogsEnvelopesOnBothListenersAndAnswersAsTold)
{
    Demo::DemoServer server;
    std::optional<Demo::DemoServer::Addresses> addresses = Testing::startDemoPeer(server, {.shows = 2});
    ASSERT_TRUE(addresses);
    Testing::LogCapture log;

    EXPECT_EQ(post(addresses->baseURL + "/aas.do", Golden::bytes(Golden::EmptyEnvelope)).status, 200);
    EXPECT_EQ(post(addresses->tlsBaseURL + "/aas.do", Golden::twoRecordEnvelope()).status, 200);
    EXPECT_EQ(post(addresses->baseURL + "/aas.do", "garbage").status, 400);
    EXPECT_EQ(post(addresses->baseURL + "/_demo/zorvel/status", "500").status, 204);
    EXPECT_EQ(post(addresses->baseURL + "/aas.do", Golden::bytes(Golden::EmptyEnvelope)).status, 500);
    CFNetwork::TrustSettings::setExtraTrustedCAFiles({});

    Demo::Analytics::Collector& collector = server.peer<Demo::Analytics::Collector>();
    ASSERT_EQ(collector.envelopes().size(), 3u);
    EXPECT_EQ(collector.envelopes()[1].sessions.size(), 2u);
    EXPECT_EQ(collector.refusedCount(), 1u);
    EXPECT_EQ(collector.bodies().size(), 4u);
    EXPECT_TRUE(
        log.contains("zorvel: envelope 449 bytes, format 26, agent 115, device family 2, app 1.0: 2 "
                     "session record(s) [1 event(s) ab; 3 error(s), crash report 4 bytes: undecodable] [0 "
                     "event(s); 1 error(s), crash report 1 bytes: undecodable], checksum good"));
    EXPECT_TRUE(log.contains("zorvel: refused envelope of 7 bytes: format version 26465 is not 26"));
    // The API key is a secret: no line shows it.
    for (const std::string& line : log.lines())
        EXPECT_EQ(line.find("KEY"), std::string::npos) << line;
}

// A protobuf field of the crash report written out by hand: its key (field number and wire
// type 2) and a one-byte length before the bytes; varint fields are written in place.
std::string field(uint8_t number, const std::string& bytes)
{
    return std::string{char(number << 3 | 2), char(bytes.size())} + bytes;
}

// A crash entry is read with the collector's own protobuf-c reader: the signal, and the symbol of
// the crashed thread's first frame.
TEST(AnalyticsCollectorTest, DescribesACrashEntryByItsSignalAndTheCrashedThreadsTopFunction)
{
    const std::string header("zvcrash\x01", 8);
    // SystemInfo: os_version "6.1", architecture 1, timestamp 0; ApplicationInfo "k" "1".
    const std::string system = field(1, field(2, "6.1") + std::string("\x18\x01\x20\x00", 4));
    const std::string application = field(2, field(1, "k") + field(2, "1"));
    // Signal: SIGSEGV, SEGV_MAPERR, address 0.
    const std::string signal =
        field(6, field(1, "SIGSEGV") + field(2, "SEGV_MAPERR") + std::string("\x18\x00", 2));
    // A frame at pc 0x10, with the symbol "boom" (start address 0) or without one.
    const std::string symbolFrame =
        field(2, std::string("\x18\x10", 2) + field(6, field(1, "boom") + std::string("\x10\x00", 2)));
    const std::string bareFrame = field(2, std::string("\x18\x10", 2));
    auto thread = [](uint8_t number, const std::string& frame, bool crashed) {
        return field(3, std::string{'\x08', char(number)} + frame + std::string{'\x18', char(crashed)});
    };
    const std::string report = system + application + thread(0, symbolFrame, false) + signal;
    struct Case {
        std::string bytes;
        const char* described;
    } cases[] = {
        {header + system + application + thread(0, bareFrame, false) + thread(1, symbolFrame, true) + signal,
         "SIGSEGV SEGV_MAPERR in boom"},
        {header + system + application + thread(0, symbolFrame, false) + signal,
         "SIGSEGV SEGV_MAPERR in ???"},
        {header + system + application + thread(0, bareFrame, true) + signal, "SIGSEGV SEGV_MAPERR in ???"},
        // Without its signal (a required field), cut short, another version or another header.
        {header + system + application + thread(0, symbolFrame, true), "undecodable"},
        {header + report.substr(0, report.size() - 3), "undecodable"},
        {std::string("zvcrash\x02", 8) + report, "undecodable"},
        {std::string("zvcrush\x01", 8) + report, "undecodable"},
        {header, "undecodable"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Demo::Analytics::describeCrashReport(c.bytes), c.described)
            << testing::PrintToString(c.bytes);
}

TEST(AnalyticsCollectorTest, KeepsOnlyTheLatestThousandEnvelopes)
{
    Testing::LogCapture quiet;
    Demo::Analytics::Collector collector;
    const std::string empty = Golden::bytes(Golden::EmptyEnvelope);
    collector.receive(Golden::twoRecordEnvelope());
    for (size_t i = 0; i < Demo::Analytics::Collector::MaxKept; ++i)
        collector.receive(empty);
    EXPECT_EQ(collector.readCount(), 1001u);
    EXPECT_TRUE(collector.waitForEnvelopes(1001, std::chrono::milliseconds(0)));
    ASSERT_EQ(collector.envelopes().size(), 1000u);
    EXPECT_TRUE(collector.envelopes().front().sessions.empty()) << "the oldest went first";
    EXPECT_EQ(collector.bodies().size(), 1000u);
}

} // namespace
