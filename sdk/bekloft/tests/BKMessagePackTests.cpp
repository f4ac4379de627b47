#include "demo/bekloft/Service.h"
#include "sdk/bekloft/BKMessagePack.h"
#include "sdk/bekloft/BKMsgPack.h"

#include "platform/foundation/Date.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

using Foundation::Array;
using Foundation::Data;
using Foundation::Dictionary;
using Foundation::Value;

namespace {

// "a3 61 62" -> the bytes.
std::string bytesOf(std::string_view hex)
{
    std::string out;
    int nibble = -1;
    for (char c : hex) {
        if (c == ' ')
            continue;
        int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        if (nibble < 0) {
            nibble = v;
        } else {
            out.push_back(char(nibble * 16 + v));
            nibble = -1;
        }
    }
    return out;
}

std::string hexOf(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        if (!out.empty())
            out.push_back(' ');
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

std::string packed(const Value& value)
{
    auto data = BKMessagePack::pack(value);
    return data ? data->data().toString() : std::string("<nil>");
}

std::optional<Value> unpackHex(std::string_view hex)
{
    std::string bytes = bytesOf(hex);
    return BKMessagePack::unpack(bytes.data(), bytes.size());
}

Array arrayOf(size_t count)
{
    Array array;
    for (size_t i = 0; i < count; ++i)
        array.emplace_back(nullptr);
    return array;
}

} // namespace

// Every form the packer writes, byte for byte. The expected bytes are written from the format,
// not produced by the encoder.
TEST(BKMessagePack, PacksEachFormByTheValuesType)
{
    struct Case {
        const char* name;
        Value value;
        const char* hex;
    };
    const Case cases[] = {
        {"null", Value(), "c0"},
        {"true", Value(true), "c3"},
        {"false", Value(false), "c2"},
        {"char", Value(static_cast<signed char>(-3)), "d0 fd"},
        {"short", Value(static_cast<short>(-2)), "d1 ff fe"},
        {"int 1 is never a fixnum", Value(1), "d2 00 00 00 01"},
        {"long as int 32", Value::number(-1, 'l'), "d2 ff ff ff ff"},
        {"long long", Value(static_cast<long long>(1) << 40), "d3 00 00 01 00 00 00 00 00"},
        {"unsigned char", Value(static_cast<unsigned char>(200)), "cc c8"},
        {"unsigned short", Value(static_cast<unsigned short>(0x1234)), "cd 12 34"},
        {"unsigned int", Value(0xdeadbeefu), "ce de ad be ef"},
        {"unsigned long as uint 32", Value::unsignedNumber(7, 'L'), "ce 00 00 00 07"},
        {"unsigned long long", Value(static_cast<unsigned long long>(1)), "cf 00 00 00 00 00 00 00 01"},
        {"float", Value(1.5f), "ca 3f c0 00 00"},
        {"double", Value(1.5), "cb 3f f8 00 00 00 00 00 00"},
        {"string", Value("abc"), "a3 61 62 63"},
        {"empty string", Value(""), "a0"},
        {"UTF-8 length in bytes", Value("\xd0\xaf"), "a2 d0 af"},
        {"data is a raw", Value(Data("\x01\x02", 2)), "a2 01 02"},
        {"empty array", Value(Array{}), "90"},
        {"array", Value(Array{Value(true), Value("a")}), "92 c3 a1 61"},
        {"empty map", Value(Dictionary{}), "80"},
        {"map in its own order", Value(Dictionary{{"b", Value(false)}, {"a", Value()}}),
         "82 a1 62 c2 a1 61 c0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexOf(packed(c.value)), c.hex) << c.name;
}

TEST(BKMessagePack, SizesRawsArraysAndMapsByTheirLength)
{
    struct Case {
        size_t length;
        const char* header;
    };
    for (auto [length, header] :
         {Case{31, "bf"}, Case{32, "da 00 20"}, Case{65535, "da ff ff"}, Case{65536, "db 00 01 00 00"}}) {
        std::string out = packed(Value(std::string(length, 'x')));
        std::string head = bytesOf(header);
        EXPECT_EQ(hexOf(out.substr(0, head.size())), header) << length;
        EXPECT_EQ(out.size(), head.size() + length) << length;
    }
    for (auto [count, header] : {Case{15, "9f"}, Case{16, "dc 00 10"}, Case{65536, "dd 00 01 00 00"}}) {
        std::string out = packed(Value(arrayOf(count)));
        std::string head = bytesOf(header);
        EXPECT_EQ(hexOf(out.substr(0, head.size())), header) << count;
        EXPECT_EQ(out.size(), head.size() + count) << count;
    }
    Dictionary sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.set(std::string(1, char('a' + i)), Value());
    EXPECT_EQ(hexOf(packed(Value(sixteen)).substr(0, 3)), "de 00 10");
    Dictionary fifteen = sixteen;
    fifteen.remove("a");
    EXPECT_EQ(hexOf(packed(Value(fifteen)).substr(0, 1)), "8f");
}

TEST(BKMessagePack, MarkedDataIsEmbeddedVerbatimAndOtherObjectsAsTheirDescription)
{
    auto inner = BKMessagePack::pack(Value(Array{Value(1)}));
    ASSERT_TRUE(inner);
    EXPECT_TRUE(inner->bk_isMessagePack());
    EXPECT_EQ(hexOf(packed(Value(Dictionary{{"k", Value(inner)}}))), "81 a1 6b 91 d2 00 00 00 01");

    auto unmarked = BKMessagePackData::create(Data("\xc0", 1));
    EXPECT_FALSE(unmarked->bk_isMessagePack());
    EXPECT_EQ(hexOf(packed(Value(unmarked))), "a1 c0");

    // A marked empty data object writes nothing, and nothing is no document.
    auto empty = BKMessagePackData::create(Data());
    empty->bk_setMessagePack(true);
    EXPECT_EQ(BKMessagePack::pack(Value(empty)), nullptr);

    Foundation::Date date = Foundation::Date(0);
    std::string text = Value(date).description();
    EXPECT_EQ(packed(Value(date)), packed(Value(text)));
}

TEST(BKMessagePack, HeaderOnlyPackersAlwaysUseThe32BitForm)
{
    auto array = BKMessagePack::packArrayHeaderOnly(3);
    EXPECT_EQ(hexOf(array->data().view()), "dd 00 00 00 03");
    EXPECT_TRUE(array->bk_isMessagePack());
    EXPECT_EQ(hexOf(BKMessagePack::packMapHeaderOnly(4)->data().view()), "df 00 00 00 04");
    EXPECT_EQ(hexOf(BKMessagePack::packRawHeaderOnly(0x01020304)->data().view()), "db 01 02 03 04");
}

TEST(BKMessagePack, UnpacksEachFormToItsValue)
{
    struct Case {
        const char* hex;
        Value expected;
        char type;
    };
    const Case cases[] = {
        {"c0", Value(), 0},
        {"c3", Value(true), 'c'},
        {"c2", Value(false), 'c'},
        {"05", Value(5), 'c'},
        {"ff", Value(-1), 'c'},
        {"e0", Value(-32), 'c'},
        {"d0 80", Value(-128), 'c'},
        {"cc ff", Value(255), 'C'},
        {"d1 80 00", Value(-32768), 's'},
        {"cd ff ff", Value(65535), 'S'},
        {"d2 80 00 00 00", Value(INT32_MIN), 'i'},
        {"ce ff ff ff ff", Value(UINT32_MAX), 'I'},
        {"d3 ff ff ff ff ff ff ff fe", Value(-2), 'q'},
        {"cf ff ff ff ff ff ff ff ff", Value(UINT64_MAX), 'Q'},
        {"ca 3f c0 00 00", Value(1.5), 'f'},
        {"cb 40 09 21 fb 54 44 2d 18", Value(3.141592653589793), 'd'},
        {"a3 61 62 63", Value("abc"), 0},
        {"da 00 01 7a", Value("z"), 0},
        {"db 00 00 00 00", Value(""), 0},
        {"92 01 a1 78", Value(Array{Value(1), Value("x")}), 0},
        {"dc 00 01 c0", Value(Array{Value()}), 0},
        {"dd 00 00 00 00", Value(Array{}), 0},
        {"82 a1 61 01 a1 62 c3", Value(Dictionary{{"a", Value(1)}, {"b", Value(true)}}), 0},
        {"82 a1 61 01 a1 61 02", Value(Dictionary{{"a", Value(2)}}), 0},
        {"81 05 a1 62", Value(Dictionary{{"5", Value("b")}}), 0},
        {"01 02", Value(1), 'c'},
    };
    for (const auto& c : cases) {
        auto value = unpackHex(c.hex);
        ASSERT_TRUE(value) << c.hex;
        EXPECT_EQ(*value, c.expected) << c.hex;
        EXPECT_EQ(value->type(), c.expected.type()) << c.hex;
        if (c.type) {
            EXPECT_EQ(value->objCType(), c.type) << c.hex;
        }
    }
    // A fixnum read back packs again as int 8.
    EXPECT_EQ(hexOf(packed(*unpackHex("05"))), "d0 05");
}

TEST(BKMessagePack, RefusesMalformedInput)
{
    for (const char* hex : {"", "c1", "c4", "d9", "92 01", "da 00 05 61 62", "cd 01", "cb 00 00", "81 a1 61",
                            "dc 00", "91 c1", "81 c1 01"}) {
        EXPECT_FALSE(unpackHex(hex)) << '"' << hex << '"';
    }
}

TEST(BKMessagePack, ScalarKeysAreKeyedByTheirTextAndContainerKeysRefuseTheMap)
{
    auto scalar = unpackHex("82 01 02 cd 01 00 03");
    ASSERT_TRUE(scalar);
    EXPECT_EQ(scalar->dictionary().size(), 2u);
    EXPECT_EQ(scalar->dictionary()["1"], Value(2));
    EXPECT_EQ(scalar->dictionary()["256"], Value(3));
    for (const char* hex : {"81 91 01 02", "81 81 a1 61 01 02", "81 81 81 81 a1 61 01 01 01 01"})
        EXPECT_FALSE(unpackHex(hex)) << '"' << hex << '"';
}

TEST(BKMessagePack, RawsThatAreNotUTF8ComeBackAsTheirDataDescription)
{
    auto value = unpackHex("a2 c3 28");
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, Value("<c328>"));
}

TEST(BKMessagePack, UnpacksDictionariesAndArraysOnlyAsThemselves)
{
    auto array = BKMessagePack::pack(Value(Array{Value(1)}))->data();
    auto map = BKMessagePack::pack(Value(Dictionary{{"a", Value(1)}}))->data();
    EXPECT_FALSE(BKMessagePack::unpackDictionary(array));
    ASSERT_TRUE(BKMessagePack::unpackArray(array));
    EXPECT_EQ(BKMessagePack::unpackArray(array)->size(), 1u);
    EXPECT_FALSE(BKMessagePack::unpackArray(map));
    ASSERT_TRUE(BKMessagePack::unpackDictionary(map));
    EXPECT_EQ((*BKMessagePack::unpackDictionary(map))["a"], Value(1));
}

TEST(BKMessagePack, ReadsFilesMarkedAndUnchecked)
{
    std::string path = Testing::TestEnvironment::makeTempDir("mpack") + "/x.mpack";
    ASSERT_TRUE(Data::fromString("not msgpack").writeToFile(path, false));
    auto data = BKMessagePack::messagePackWithContentsOfFile(path);
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->bk_isMessagePack());
    EXPECT_EQ(data->data().toString(), "not msgpack");
    EXPECT_EQ(BKMessagePack::messagePackWithContentsOfFile(path + ".missing"), nullptr);
}

// A document with every form, long and short, read back by msgpack-c and by our own reader.
TEST(BKMessagePack, DocumentsDecodeWithMsgpackCAndRoundTrip)
{
    Dictionary event{{"session_id", Value("6F1C2D3E-0000-4000-8000-000000000001")},
                     {"start_time", Value(1700000000.25)},
                     {"sequence_number", Value::unsignedNumber(3, 'Q')},
                     {"manual", Value(true)},
                     {"small", Value(static_cast<signed char>(-7))},
                     {"count", Value(70000)},
                     {"ratio", Value(0.5f)},
                     {"none", Value()},
                     {"text", Value(std::string(70000, 'q'))},
                     {"list", Value(arrayOf(20))}};
    Dictionary many;
    for (int i = 0; i < 20; ++i)
        many.set("k" + std::to_string(i), Value(static_cast<unsigned short>(i)));
    Value document(Dictionary{{"event", Value(event)}, {"many", Value(many)}, {"empty", Value(Array{})}});

    auto bytes = BKMessagePack::pack(document);
    ASSERT_TRUE(bytes);
    auto theirs = Demo::Beta::decodeDocument(bytes->data().toString());
    ASSERT_TRUE(theirs);
    EXPECT_EQ(*theirs, document);
    auto ours = BKMessagePack::unpack(bytes->data());
    ASSERT_TRUE(ours);
    EXPECT_EQ(*ours, document);
}

// A hostile count must not make the reader reserve memory for elements that cannot be there.
TEST(BKMessagePack, ContainerCountsBeyondTheBytesLeftFailWithoutReserving)
{
    for (const char* hex :
         {"dd ff ff ff ff", "df ff ff ff ff", "dd ff ff ff ff 01 02", "df ff ff ff ff a1 61 01"})
        EXPECT_FALSE(unpackHex(hex)) << hex;
}

TEST(BKMessagePack, NestingDeeperThan512IsRefused)
{
    auto nested = [](int depth) {
        std::string bytes(size_t(depth), '\x91');
        bytes.push_back('\xc0');
        return BKMessagePack::unpack(bytes.data(), bytes.size());
    };
    auto deepest = nested(BKMessagePackMaxDepth);
    ASSERT_TRUE(deepest);
    EXPECT_TRUE(deepest->isArray());
    EXPECT_FALSE(nested(BKMessagePackMaxDepth + 1));
    EXPECT_FALSE(nested(200000));

    std::string maps;
    for (int i = 0; i < BKMessagePackMaxDepth + 1; ++i)
        maps += "\x81\xa1k";
    maps.push_back('\xc0');
    EXPECT_FALSE(BKMessagePack::unpack(maps.data(), maps.size()));
}

// The byte count of a range longer than 4 GiB stays whole: a raw body of nearly 4 GiB inside
// it is found, skipped, and the value after it read.
TEST(BKMessagePack, ReaderCountsRangesPast4GiB)
{
    const size_t body = 0xfffffff0u;
    const size_t length = (size_t(1) << 32) + 64;
    void* block =
        mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    auto* bytes = static_cast<uint8_t*>(block);
    const uint8_t header[] = {0xdb, 0xff, 0xff, 0xff, 0xf0};
    std::memcpy(bytes, header, sizeof header);
    bytes[sizeof header + body] = 0xc3;

    bk_msgpack_reader reader;
    bk_msgpack_reader_init(&reader, bytes, length);
    EXPECT_EQ(bk_msgpack_reader_next(&reader), BK_MSGPACK_RAW32);
    EXPECT_EQ(bk_msgpack_read_raw_length(&reader), body);
    EXPECT_EQ(reader.kind, BK_MSGPACK_RAW_BODY);
    EXPECT_EQ(bk_msgpack_raw_bytes(&reader), bytes + sizeof header);
    EXPECT_EQ(bk_msgpack_reader_next(&reader), BK_MSGPACK_TRUE);
    EXPECT_EQ(reader.remaining, length - sizeof header - body);
    munmap(block, length);
}

TEST(BKMessagePack, ReaderStepsOverContainerHeadersAndStopsAtTheEnd)
{
    std::string bytes = bytesOf("92 cd 01 02 a2 68 69");
    bk_msgpack_reader reader;
    bk_msgpack_reader_init(&reader, bytes.data(), bytes.size());
    EXPECT_EQ(reader.kind, BK_MSGPACK_START);
    EXPECT_EQ(bk_msgpack_reader_next(&reader), BK_MSGPACK_FIXARRAY);
    EXPECT_EQ(bk_msgpack_read_array_count(&reader), 2u);
    EXPECT_EQ(bk_msgpack_read_map_count(&reader), 0u);
    EXPECT_EQ(bk_msgpack_reader_next(&reader), BK_MSGPACK_UINT16);
    EXPECT_EQ(bk_msgpack_read_uint16(&reader), 0x0102);
    EXPECT_EQ(bk_msgpack_read_int16(&reader), 0) << "a reader of another kind answers 0";
    EXPECT_EQ(bk_msgpack_read_raw_length(&reader), 0u) << "not a raw: nothing changes";
    EXPECT_EQ(reader.kind, BK_MSGPACK_UINT16);
    EXPECT_EQ(bk_msgpack_reader_next(&reader), BK_MSGPACK_FIXRAW);
    EXPECT_EQ(bk_msgpack_read_raw_length(&reader), 2u);
    ASSERT_NE(bk_msgpack_raw_bytes(&reader), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bk_msgpack_raw_bytes(&reader)), 2), "hi");
    EXPECT_EQ(bk_msgpack_reader_next(&reader), BK_MSGPACK_ERROR);
    EXPECT_EQ(bk_msgpack_reader_next(&reader), BK_MSGPACK_ERROR);
}

TEST(BKMessagePack, BufferGrowsByHalfAgainOverWhatItNeeds)
{
    bk_msgpack_buffer buffer;
    EXPECT_EQ(buffer.capacity, 5u);
    ASSERT_TRUE(bk_msgpack_pack_int32(&buffer, 1));
    EXPECT_EQ(buffer.capacity, 5u);
    ASSERT_TRUE(bk_msgpack_pack_nil(&buffer));
    EXPECT_EQ(buffer.capacity, 9u) << "(5 + 1) x 1.5";
    ASSERT_TRUE(bk_msgpack_reserve(&buffer, 100));
    EXPECT_EQ(buffer.capacity, 163u) << "(9 + 100) x 1.5";
    EXPECT_EQ(
        hexOf(std::string_view(reinterpret_cast<const char*>(buffer.bytes.data()), buffer.bytes.size())),
        "d2 00 00 00 01 c0");

    // Room that cannot be made fails the buffer for good.
    EXPECT_FALSE(bk_msgpack_reserve(&buffer, SIZE_MAX / 2));
    EXPECT_TRUE(buffer.failed);
    EXPECT_TRUE(buffer.bytes.empty());
    EXPECT_FALSE(bk_msgpack_pack_nil(&buffer));
}
