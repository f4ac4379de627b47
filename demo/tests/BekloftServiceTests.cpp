// The demo's beta-testing service as the SDK meets it: documents written with msgpack-c's packer
// (the service's own reader is msgpack-c too, so what it accepts is the format, not our writer),
// and a session log whose compressed streams and tail join into its entries.
#include "demo/DemoServer.h"
#include "demo/bekloft/Service.h"
#include "testing/demo/DemoPeer.h"

#include <gtest/gtest.h>
#include <msgpack.h>
#include <zlib.h>

#include <functional>

namespace BekloftServiceTests {

using Packer = std::function<void(msgpack_packer*)>;

std::string pack(const Packer& write)
{
    msgpack_sbuffer buffer;
    msgpack_sbuffer_init(&buffer);
    msgpack_packer packer;
    msgpack_packer_init(&packer, &buffer, msgpack_sbuffer_write);
    write(&packer);
    std::string out(buffer.data, buffer.size);
    msgpack_sbuffer_destroy(&buffer);
    return out;
}

void str(msgpack_packer* p, const std::string& text)
{
    msgpack_pack_str(p, text.size());
    msgpack_pack_str_body(p, text.data(), text.size());
}

void smallMap(msgpack_packer* p, const char* key, const char* value)
{
    msgpack_pack_map(p, 1);
    str(p, key);
    str(p, value);
}

// A queue file: the three pairs of the start data and the queue key with `events` events (the
// array announcing `announced`).
std::string queueFile(int pairs, uint32_t announced, int events, const std::string& log = {})
{
    return pack([&](msgpack_packer* p) {
        msgpack_pack_map(p, pairs);
        str(p, "bundle_info");
        smallMap(p, "app_name", "Kelmora");
        str(p, "device_info");
        smallMap(p, "device_model", "iPad2,1");
        if (pairs >= 3) {
            str(p, "sdk_version");
            str(p, "__libBekloft_v2.0.2_" + std::string(40, 'a') + "__");
        }
        if (pairs >= 4) {
            str(p, "events");
            msgpack_pack_array(p, announced);
            for (int i = 0; i < events; ++i) {
                msgpack_pack_map(p, log.empty() ? 1 : 2);
                str(p, "type");
                str(p, i == 0 && !log.empty() ? "session_end" : "checkpoint");
                if (!log.empty()) {
                    str(p, "log");
                    str(p, log);
                }
            }
        }
    });
}

std::string entry(const std::string& text)
{
    return pack([&](msgpack_packer* p) {
        msgpack_pack_map(p, 2);
        str(p, "Time");
        msgpack_pack_int32(p, 1700000000);
        str(p, "Message");
        str(p, text);
    });
}

// A handshake with the three keys the service reads, the token "tok".
std::string handshakeBody()
{
    return pack([](msgpack_packer* p) {
        msgpack_pack_map(p, 3);
        str(p, "device_info");
        smallMap(p, "device_model", "iPad2,1");
        str(p, "bundle_info");
        smallMap(p, "app_name", "Kelmora");
        str(p, "application_token");
        str(p, "tok");
    });
}

std::string deflated(const std::string& bytes)
{
    uLongf length = compressBound(bytes.size());
    std::string out(length, 0);
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &length,
                       reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()),
              Z_OK);
    out.resize(length);
    return out;
}

TEST(BekloftService, AQueueFileIsOneMapOfFourPairsWithItsEventsCounted)
{
    Demo::Beta::Service service;
    struct Case {
        std::string body;
        bool kept;
    };
    const Case cases[] = {
        {queueFile(4, 2, 2), true},
        {queueFile(4, 0, 0), true},
        {queueFile(4, 3, 2), false}, // announces more events than it holds
        {queueFile(4, 1, 2), false}, // bytes left after the document
        {queueFile(3, 0, 0), false},
        {"\x91\xa1x", false},
        {"", false},
    };
    size_t kept = 0;
    for (const Case& c : cases) {
        auto answer = service.receiveQueueFile(c.body, "h.sdk.example");
        EXPECT_EQ(answer.status, c.kept ? 200 : 400) << answer.logLine;
        EXPECT_EQ(answer.logLine.rfind("bekloft: ", 0), 0u) << answer.logLine;
        kept += c.kept;
    }
    auto files = service.files();
    ASSERT_EQ(files.size(), kept);
    EXPECT_EQ(files[0].queueKey, "events");
    EXPECT_EQ(files[0].events.size(), 2u);
    EXPECT_EQ(service.refusedCount(), 5u);
    service.setUploadStatus(503);
    EXPECT_EQ(service.receiveQueueFile(queueFile(4, 1, 1), "h").status, 503);
}

TEST(BekloftService, TheLogOfAnEventUnpacksIntoItsEntries)
{
    // Three entries: the first two and the head of the third compressed (two streams), the rest of
    // the third in the tail, under a header counting all three.
    std::string entries = entry("one") + entry("two") + entry(std::string(40, 'z'));
    size_t cut = entry("one").size() + entry("two").size() + 7;
    std::string compressed = deflated(entries.substr(0, 10)) + deflated(entries.substr(10, cut - 10));
    std::string log = std::string("\xdd\x00\x00\x00\x03", 5) + compressed + entries.substr(cut);

    auto unpacked = Demo::Beta::unpackSessionLog(log);
    ASSERT_TRUE(unpacked);
    ASSERT_EQ(unpacked->size(), 3u);
    EXPECT_EQ(unpacked->at(1).dictionary().get("Message").stringValue(), "two");

    Demo::Beta::Service service;
    auto answer = service.receiveQueueFile(queueFile(4, 1, 1, log), "h");
    EXPECT_EQ(answer.status, 200) << answer.logLine;
    EXPECT_NE(answer.logLine.find("3 log entries"), std::string::npos) << answer.logLine;
    EXPECT_EQ(service.files().at(0).logs.at(0).size(), 3u);

    std::string broken = log.substr(0, 5) + compressed.substr(0, compressed.size() - 3);
    EXPECT_FALSE(Demo::Beta::unpackSessionLog(broken));
    EXPECT_EQ(service.receiveQueueFile(queueFile(4, 1, 1, broken), "h").status, 400);
}

TEST(BekloftService, ABodyDeclaringMoreElementsThanItHoldsIsRefusedWithoutReservingForThem)
{
    // Arrays and maps, at the top and nested, whose declared counts (four billion elements, or one
    // more than the bytes left) msgpack-c would reserve room for before finding the bytes missing.
    const std::string bodies[] = {
        std::string("\xdd\xff\xff\xff\xff\x01\x02", 7),
        std::string("\xdf\x7f\xff\xff\xff\xa1k\x01", 8),
        std::string("\x92\x01\xdd\x10\x00\x00\x00\xc0", 8),
        std::string("\x93\x01\x02", 3),
        std::string("\xdd\xff\xff\xff\xff", 5) + deflated(entry("one")),
    };
    for (const auto& body : bodies) {
        EXPECT_FALSE(Demo::Beta::decodeDocument(body));
        EXPECT_FALSE(Demo::Beta::unpackSessionLog(body));
    }
    // Every element present: read whole.
    auto whole = Demo::Beta::decodeDocument(std::string("\x92\x01\x91\xc0", 4));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->array().size(), 2u);
}

TEST(BekloftService, TheHandshakeIsAnsweredWithPermissionsAndTheOffer)
{
    Demo::Beta::Service service;
    std::string handshake = handshakeBody();
    auto answer = service.receiveHandshake(handshake, "abc.sdk.example");
    ASSERT_EQ(answer.status, 200);
    auto reply = Demo::Beta::decodeDocument(answer.body);
    ASSERT_TRUE(reply && reply->isDictionary());
    EXPECT_EQ(reply->dictionary().get("valid").integerValue(), 1);
    EXPECT_EQ(reply->dictionary().get("session_keep_alive_timeout").integerValue(), 30);
    EXPECT_FALSE(reply->dictionary().contains("version"));

    service.setUpdateOffer(Foundation::Dictionary{{"version", "2.0"}, {"plist_url", "itms-services://x"}});
    service.setTokenValid(false);
    reply = Demo::Beta::decodeDocument(service.receiveHandshake(handshake, "abc.sdk.example").body);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->dictionary().get("valid").integerValue(), 0);
    EXPECT_EQ(reply->dictionary().get("version").stringValue(), "2.0");
    EXPECT_EQ(service.handshakes().size(), 2u);
    EXPECT_EQ(service.handshakes().at(0).document.get("application_token").stringValue(), "tok");

    EXPECT_EQ(service.receiveHandshake(queueFile(4, 0, 0), "h").status, 400) << "no token";
}

// The switches as a script posts them: a value a switch takes changes what the service answers
// next; one it does not take is refused and leaves the answers as they were.
TEST(BekloftService, ASwitchTakesOnlyItsValuesAndARefusedOneChangesNothing)
{
    Demo::DemoServer server;
    ASSERT_TRUE(Testing::startDemoPeer(server, {.shows = 1}));
    auto& service = server.peer<Demo::Beta::Service>();
    auto validInHandshake = [&] {
        auto reply = Demo::Beta::decodeDocument(service.receiveHandshake(handshakeBody(), "h").body);
        return reply ? reply->dictionary().get("valid").integerValue() : -1;
    };
    auto uploadStatus = [&] { return service.receiveQueueFile(queueFile(4, 0, 0), "h").status; };
    struct Case {
        std::string path;
        std::string body;
        bool taken;
        int64_t valid; // in the next handshake
        int upload;    // the next upload's status
    };
    const Case cases[] = {
        {"/_demo/bekloft/valid", "0", true, 0, 200},       {"/_demo/bekloft/valid", "2", false, 0, 200},
        {"/_demo/bekloft/valid", "banana", false, 0, 200}, {"/_demo/bekloft/valid", " 1\n", true, 1, 200},
        {"/_demo/bekloft/valid", "0", true, 0, 200},       {"/_demo/bekloft/valid", "", true, 1, 200},
        {"/_demo/bekloft/status", "503", true, 1, 503},    {"/_demo/bekloft/status", "404xyz", false, 1, 503},
        {"/_demo/bekloft/status", "", true, 1, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " \"" + c.body + "\"");
        std::string error;
        EXPECT_EQ(server.postSwitch(c.path, c.body, &error).has_value(), c.taken) << error;
        EXPECT_EQ(validInHandshake(), c.valid);
        EXPECT_EQ(uploadStatus(), c.upload);
    }
}

// The offer switch takes the offer's texts and "force_upgrade" as a number, and nothing else: a
// field of another kind, or a key that is no field of the offer (the handshake's own "valid"
// would be packed a second time), is refused naming it, and the offer stays as it was.
TEST(BekloftService, TheOfferSwitchTakesOnlyTheOffersFieldsAndNamesTheOneItRefuses)
{
    Demo::DemoServer server;
    ASSERT_TRUE(Testing::startDemoPeer(server, {.shows = 1}));
    auto& service = server.peer<Demo::Beta::Service>();
    auto nextReply = [&] {
        auto reply = Demo::Beta::decodeDocument(service.receiveHandshake(handshakeBody(), "h").body);
        return reply && reply->isDictionary() ? reply->dictionary() : Foundation::Dictionary();
    };
    struct Case {
        std::string body;
        std::string refusal;  // what the refusal names; empty when the offer is taken
        std::string version;  // in the next handshake ("" for none)
        int64_t forceUpgrade; // in the next handshake (-1 for none)
    };
    const Case cases[] = {
        {R"({"version":"2.0","title":"Kelmora","force_upgrade":1})", "", "2.0", 1},
        {R"({"version":"2.1","force_upgrade":"yes"})", "\"force_upgrade\" is not a number", "2.0", 1},
        {R"({"version":"2.1","force_upgrade":true})", "\"force_upgrade\" is not a number", "2.0", 1},
        {R"({"title":5})", "\"title\" is not a text", "2.0", 1},
        {R"({"version":"2.1","valid":0})", "\"valid\" is no field of the offer", "2.0", 1},
        {R"({"version":"2.1","send_logs":1})", "\"send_logs\" is no field of the offer", "2.0", 1},
        {R"({"version":"2.2","size":"4 MB","force_upgrade":0})", "", "2.2", 0},
        {"", "", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        std::string error;
        EXPECT_EQ(server.postSwitch("/_demo/bekloft/offer", c.body, &error).has_value(), c.refusal.empty())
            << error;
        if (!c.refusal.empty()) {
            EXPECT_EQ(error.rfind("/_demo/bekloft/offer answered 400: the switch takes a JSON object", 0), 0u)
                << error;
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
        }
        Foundation::Dictionary reply = nextReply();
        EXPECT_EQ(reply.contains("version") ? reply.get("version").stringValue() : "", c.version);
        EXPECT_EQ(reply.contains("force_upgrade") ? reply.get("force_upgrade").integerValue() : -1,
                  c.forceUpgrade);
        EXPECT_EQ(reply.get("valid").integerValue(), 1);
    }
}

} // namespace BekloftServiceTests
