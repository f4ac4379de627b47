#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Foundation;
using namespace std::string_literals;

namespace {

void appendBigEndian(std::string& out, uint64_t v, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out += char(uint8_t(v >> (8 * i)));
}

std::string ref(uint64_t index)
{
    std::string out;
    appendBigEndian(out, index, 4);
    return out;
}

// A binary property list of the given objects (references 4 bytes wide), object 0 on top.
Data binaryList(const std::vector<std::string>& objects)
{
    std::string out = "bplist00";
    std::vector<uint64_t> offsets;
    for (const auto& object : objects) {
        offsets.push_back(out.size());
        out += object;
    }
    uint64_t table = out.size();
    for (uint64_t offset : offsets)
        appendBigEndian(out, offset, 4);
    out += std::string(6, '\0') + char(4) + char(4);
    appendBigEndian(out, objects.size(), 8);
    appendBigEndian(out, 0, 8);
    appendBigEndian(out, table, 8);
    return Data::fromString(out);
}

// Arrays, each holding `fanOut` references to the next, down to one string.
Data chain(int length, int fanOut)
{
    std::vector<std::string> objects;
    for (int i = 0; i < length; ++i) {
        std::string array(1, char(0xA0 | fanOut));
        for (int f = 0; f < fanOut; ++f)
            array += ref(uint64_t(i) + 1);
        objects.push_back(array);
    }
    objects.push_back("\x51x");
    return binaryList(objects);
}

Data xmlList(const std::string& body)
{
    return Data::fromString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body +
                            "</plist>\n");
}

Data deepXML(int depth)
{
    std::string text = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < depth; ++i)
        text += "<array>";
    text += "<array/><dict/>";
    for (int i = 0; i < depth; ++i)
        text += "</array>";
    return Data::fromString(text + "</plist>");
}

TEST(PropertyListTest, HostileBinaryAndXMLListsAreRefusedBeforeTheParserSeesThem)
{
    // The fixtures are well formed where it matters, so shallow ones read.
    ASSERT_TRUE(PropertyList::fromData(chain(10, 1)));
    ASSERT_TRUE(PropertyList::fromData(chain(10, 2)));
    ASSERT_TRUE(PropertyList::fromData(deepXML(100)));
    ASSERT_TRUE(
        PropertyList::fromData(binaryList({std::string("\xD1", 1) + ref(1) + ref(2), "\x51k", "\x52ok"})));

    struct Case {
        const char* name;
        Data bytes;
    };
    const Case cases[] = {
        {"nesting far deeper than any document", chain(100000, 1)},
        {"shared references expanding to billions of nodes", chain(40, 2)},
        {"an array holding itself", binaryList({std::string("\xA1", 1) + ref(0)})},
        {"a dictionary key that is no string",
         binaryList({std::string("\xD1", 1) + ref(1) + ref(2), std::string("\x10\x01", 2), "\x51v"})},
        {"a half of a UTF-16 surrogate pair", binaryList({std::string("\x61\xD8\x3D", 3)})},
        {"text that is no UTF-8", binaryList({std::string("\x52\xC3\x28", 3)})},
        {"a date that is no number", binaryList({std::string("\x33\x7F\xF8\0\0\0\0\0\0", 9)})},
        {"a null", binaryList({std::string("\x00", 1)})},
        {"an integer beyond 64 bits",
         binaryList({std::string("\x14\0\0\0\0\0\0\0\x01", 9) + std::string(8, '\0')})},
        {"a reference past the objects", binaryList({std::string("\xA1", 1) + ref(7)})},
        {"a count past the end", binaryList({std::string("\x5F\x10\x7F"
                                                         "abc",
                                                         6)})},
        {"XML nested far too deep", deepXML(100000)},
        {"a NUL inside an XML string", xmlList("<string>a\0b</string>"s)},
        {"a NUL inside an XML key", xmlList("<dict><key>k\0</key><string>v</string></dict>"s)},
        {"a NUL in a nested XML string",
         xmlList("<dict><key>k</key><array><string>\0</string></array></dict>"s)},
        {"an XML reference to half a surrogate pair", xmlList("<string>a&#xD800;b</string>")},
        {"an XML key made of a reference to half a surrogate pair",
         xmlList("<dict><key>&#xDC00;</key><true/></dict>")},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(PropertyList::fromData(c.bytes)) << c.name;
}

TEST(PropertyListTest, TextKeepsEveryCharacterInBinaryListsOrIsRefused)
{
    Value tree(Dictionary{{"nul\0key"s, Value("a\0b"s)},
                          {"nested", Value(Array{Value("\0"s), Value("Сериал\0серия"s), Value("🎬 кино")})},
                          {"plain", Value("plain")},
                          {std::string(20, 'k'), Value(std::string(300, '\0'))}});
    auto binary = PropertyList::toData(tree, PropertyList::Format::Binary);
    ASSERT_TRUE(binary);
    EXPECT_EQ(PropertyList::fromData(*binary), tree);
    // XML has no way to hold a NUL: writing it there is refused rather than cut.
    EXPECT_FALSE(PropertyList::toData(tree, PropertyList::Format::XML));
    EXPECT_TRUE(PropertyList::isPropertyList(tree));

    // A binary list with the NUL written in its one-byte form reads whole as well.
    EXPECT_EQ(PropertyList::fromData(binaryList({"\xA1"s + ref(1), "\x53"
                                                                   "a\0b"s})),
              Value(Array{Value("a\0b"s)}));

    // Text that is no UTF-8 has no form in any property list.
    for (const Value& broken : {Value("\xFF"s), Value(Array{Value("ok"), Value("a\xC3"s)}),
                                Value(Dictionary{{"\xED\xA0\x80"s, Value(1)}})}) {
        EXPECT_FALSE(PropertyList::isPropertyList(broken));
        EXPECT_FALSE(PropertyList::toData(broken, PropertyList::Format::Binary));
        EXPECT_FALSE(PropertyList::toData(broken, PropertyList::Format::XML));
    }
}

TEST(PropertyListTest, DatesBeforeAndAfter2001SurviveBothFormats)
{
    // Seconds from 2001-01-01. XML keeps whole seconds (the format's precision), and only within
    // the 32-bit range libplist keeps there; binary lists keep the double.
    struct Case {
        double seconds;
        bool inXML;
    };
    const Case cases[] = {
        {-1.5, true},          {-0.25, true},      {-1e9 + 0.75, true},   {-978307200.5, true},
        {-2.5e9 - 0.5, false}, {0, true},          {0.5, true},           {1e9 + 0.125, true},
        {-86400, true},        {704.000001, true}, {5.5e9 + 0.25, false}, {-63114076800.0, false},
    };
    for (const auto& c : cases) {
        Value date(Date::fromReferenceDate(c.seconds));
        auto binary = PropertyList::fromData(*PropertyList::toData(date, PropertyList::Format::Binary));
        ASSERT_TRUE(binary && binary->isDate()) << c.seconds;
        EXPECT_EQ(binary->date().timeIntervalSince1970(), date.date().timeIntervalSince1970()) << c.seconds;
        if (!c.inXML)
            continue;
        auto xml = PropertyList::fromData(*PropertyList::toData(date, PropertyList::Format::XML));
        ASSERT_TRUE(xml && xml->isDate()) << c.seconds;
        EXPECT_EQ(xml->date().timeIntervalSinceReferenceDate(), std::floor(c.seconds)) << c.seconds;
    }

    // As another writer lays a date out: 0x33 and a big-endian double (-1.5 here).
    EXPECT_EQ(PropertyList::fromData(binaryList({"\x33\xBF\xF8\0\0\0\0\0\0"s})),
              Value(Date::fromReferenceDate(-1.5)));
}

// A tree of every kind a property list holds, within what both formats and libplist keep.
Value everyKind()
{
    Array integers;
    for (int64_t n : {int64_t(0), int64_t(1), int64_t(255), int64_t(256), int64_t(65535), int64_t(65536),
                      int64_t(1) << 32, INT64_MAX, int64_t(-1), int64_t(-256), INT64_MIN})
        integers.emplace_back(n);
    Dictionary wide;
    for (int i = 0; i < 300; ++i)
        wide.set("key " + std::to_string(i), Value(i % 2 ? Value("value " + std::to_string(i)) : Value(i)));
    return Value(Dictionary{
        {"integers", Value(std::move(integers))},
        {"reals", Value(Array{Value(0.0), Value(-2.5), Value(1e300), Value(3.25f)})},
        {"booleans", Value(Array{Value(true), Value(false)})},
        {"text", Value(Array{Value(""), Value("ascii"), Value("Келмора «сериалы»"), Value("🎬"),
                             Value(std::string(40, 'x'))})},
        {"data", Value(Array{Value(Data()), Value(Data::fromString(std::string(1000, '\xAB')))})},
        {"dates", Value(Array{Value(Date::fromReferenceDate(-86400)), Value(Date::fromReferenceDate(1e9))})},
        {"empty", Value(Array{Value(Array{}), Value(Dictionary{})})},
        {"wide", Value(std::move(wide))},
    });
}

std::string libplistConvert(const Data& from, bool toBinary)
{
    plist_t root = nullptr;
    const char* bytes = reinterpret_cast<const char*>(from.bytes());
    if (toBinary)
        plist_from_xml(bytes, uint32_t(from.length()), &root);
    else
        plist_from_bin(bytes, uint32_t(from.length()), &root);
    if (!root)
        return {};
    char* out = nullptr;
    uint32_t length = 0;
    if (toBinary)
        plist_to_bin(root, &out, &length);
    else
        plist_to_xml(root, &out, &length);
    plist_free(root);
    std::string result(out ? out : "", length);
    std::free(out);
    return result;
}

TEST(PropertyListTest, BinaryListsReadAndWriteAsLibplistDoes)
{
    Value tree = everyKind();
    // Lists libplist wrote (the files of earlier versions) read as they were written...
    std::string theirs = libplistConvert(*PropertyList::toData(tree, PropertyList::Format::XML), true);
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(PropertyList::fromData(Data::fromString(theirs)), tree);
    // ...and lists we write read the same through libplist.
    auto ours = PropertyList::toData(tree, PropertyList::Format::Binary);
    ASSERT_TRUE(ours);
    EXPECT_EQ(PropertyList::fromData(*ours), tree);
    std::string xml = libplistConvert(*ours, false);
    ASSERT_FALSE(xml.empty());
    EXPECT_EQ(PropertyList::fromData(Data::fromString(xml)), tree);

    // Beyond the signed 64 bits: the 16-byte form, read back unsigned.
    Value big = Value::unsignedNumber(UINT64_MAX);
    auto back = PropertyList::fromData(*PropertyList::toData(big));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isUnsignedInteger());
    EXPECT_EQ(back->unsignedLongLongValue(), UINT64_MAX);
}

TEST(PropertyListTest, XMLRefusesAnIntegerBeyondSigned64BitsRatherThanWritingItNegative)
{
    EXPECT_FALSE(
        PropertyList::toData(Value(Array{Value::unsignedNumber(UINT64_MAX)}), PropertyList::Format::XML));
    // Unsigned numbers within the signed range are written as they are.
    auto xml =
        PropertyList::toData(Value(Array{Value::unsignedNumber(INT64_MAX)}), PropertyList::Format::XML);
    ASSERT_TRUE(xml);
    EXPECT_EQ(PropertyList::fromData(*xml)->at(0), Value(INT64_MAX));
}

TEST(PropertyListTest, TheEarliestDateAListCanHoldIsWrittenUnchanged)
{
    // XML lists keep 32-bit seconds from 2001: the earliest date is -2^31 seconds.
    Value earliest(Array{Value(Date::fromReferenceDate(-2147483648.0))});
    for (auto format : {PropertyList::Format::XML, PropertyList::Format::Binary}) {
        auto written = PropertyList::toData(earliest, format);
        ASSERT_TRUE(written);
        auto reread = PropertyList::fromData(*written);
        ASSERT_TRUE(reread);
        EXPECT_EQ(reread->at(0).date().timeIntervalSinceReferenceDate(), -2147483648.0);
    }
}

} // namespace
