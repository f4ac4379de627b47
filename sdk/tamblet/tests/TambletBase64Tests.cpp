// Base64 as the device document writes it and as the decoder reads outside text: padding of
// short groups, white space, and the characters that refuse the whole text.
#include "sdk/tamblet/TambletBase64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

TEST(TambletBase64Test, EncodesWithPaddingAndNothingForNoBytes)
{
    struct Case {
        std::string bytes;
        std::optional<std::string> encoded;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {"abcd", "YWJjZA=="},
        {std::string("\0\xff", 2), "AP8="},
        {"02:4B:4C:4D:00:01", "MDI6NEI6NEM6NEQ6MDA6MDE="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(TambletBase64::encodeBase64WithData(Foundation::Data::fromString(c.bytes)), c.encoded);
        EXPECT_EQ(TambletBase64::encode(c.bytes), c.encoded);
        if (c.encoded) {
            EXPECT_EQ(TambletBase64::decodeBase64WithString(*c.encoded),
                      Foundation::Data::fromString(c.bytes));
        }
    }
}

TEST(TambletBase64Test, DecodesSkippingWhiteSpaceAndRefusesBadText)
{
    struct Case {
        std::string text;
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"YWJj", "abc"},
        {" Y W\tJj\r\nZA\f==", "abcd"},
        {"YWI", "ab"},        // a short last group without its padding
        {"YWJj=ZZZZ", "abc"}, // the first "=" ends the data
        {"", ""},
        {"Y=Fh", std::nullopt},       // "=" in a group's second place
        {"YWJj*", std::nullopt},      // outside the alphabet
        {"YW-j", std::nullopt},       // the URL alphabet is not this one
        {"YW\xd0\xb0", std::nullopt}, // not ASCII
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto decoded = TambletBase64::decodeBase64WithString(c.text);
        ASSERT_EQ(decoded.has_value(), c.bytes.has_value());
        if (decoded) {
            EXPECT_EQ(decoded->toString(), *c.bytes);
        }
    }
    // Bytes that are no UTF-8 decode as data but not as text.
    EXPECT_TRUE(TambletBase64::decodeBase64WithString("/w=="));
    EXPECT_EQ(TambletBase64::decode("/w=="), std::nullopt);
}
