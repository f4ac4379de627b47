#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Foundation;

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
        {"a NUL inside a string", binaryList({std::string("\xA1", 1) + ref(1), std::string("\x53"
                                                                                           "a\0b",
                                                                                           4)})},
        {"a NUL inside a dictionary key",
         binaryList({std::string("\xD1", 1) + ref(1) + ref(2), std::string("\x61\0\0", 3), "\x51v"})},
        {"a reference past the objects", binaryList({std::string("\xA1", 1) + ref(7)})},
        {"a count past the end", binaryList({std::string("\x5F\x10\x7F"
                                                         "abc",
                                                         6)})},
        {"XML nested far too deep", deepXML(100000)},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(PropertyList::fromData(c.bytes)) << c.name;
}

} // namespace
