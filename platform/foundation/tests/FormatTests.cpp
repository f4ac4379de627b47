#include "platform/foundation/Format.h"

#include "platform/foundation/Error.h"

#include <cstdio>

#include <gtest/gtest.h>

using namespace Foundation;

namespace {

TEST(FormatTest, PrintfConversionsAndObjects)
{
    Value number(42);
    Value dict(Dictionary{{"k", "v"}});
    EXPECT_EQ(format("%d %i %u", -5, 7, 3u), "-5 7 3");
    EXPECT_EQ(format("%u %x %X", -1, -1, 255), "4294967295 ffffffff FF");
    EXPECT_EQ(format("%lld %llu %ld", int64_t(-9000000000), uint64_t(18000000000000000000ull), 12L),
              "-9000000000 18000000000000000000 12");
    EXPECT_EQ(format("%02X%02X", 0xa, 0xbc), "0ABC");
    EXPECT_EQ(format("%f %.2f %0.f %.17g", 1.5, 2.345, 2.5, 0.1), "1.500000 2.35 2 0.10000000000000001");
    EXPECT_EQ(format("%s|%c|%%", "text", 'A'), "text|A|%");
    EXPECT_EQ(format("%@ and %@", std::string("str"), number), "str and 42");
    EXPECT_EQ(format("%@", dict), "{\n    k = v;\n}");
    EXPECT_EQ(format("%@ %d", Value()), "(null) 0");
    EXPECT_EQ(format("%d", Value("17 apples")), "17");
    EXPECT_EQ(format("%2$@-%1$@", std::string("a"), std::string("b")), "b-a");
    EXPECT_EQ(format("%5d|%-5s|", 42, "ab"), "   42|ab   |");
    EXPECT_EQ(format("%hd", 70000), "4464");
    EXPECT_EQ(format("%C", 0x0451), "ё");
    EXPECT_EQ(format("%o %lx %hhu %s|", 8, uint64_t(1) << 40, 300, std::string("a\0b", 3)),
              "10 10000000000 44 a|");
    char expected[64];
    const void* pointer = &number;
    std::snprintf(expected, sizeof expected, "%p %p", pointer, static_cast<const void*>(nullptr));
    EXPECT_EQ(format("%p %p", pointer, static_cast<const void*>(nullptr)), expected);
}

TEST(FormatTest, ErrorsDescribeThemselvesLikeThePlatform)
{
    auto e = Error::withDescription("org.example.Domain", 3, "Something failed");
    std::string d = e->description();
    EXPECT_EQ(d.rfind("Error Domain=org.example.Domain Code=3 \"Something failed\" UserInfo=0x", 0), 0u);
    EXPECT_NE(d.find("{NSLocalizedDescription=Something failed}"), std::string::npos);
    EXPECT_EQ(format("-JSONValue failed. Error is: %@", e), "-JSONValue failed. Error is: " + d);
    auto bare = Error::create("Dom", 7);
    EXPECT_EQ(bare->localizedDescription(), "The operation couldn’t be completed. (Dom error 7.)");
}

} // namespace
