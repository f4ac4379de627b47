#include "platform/network/HTTPContentDecoder.h"

#include <gtest/gtest.h>

#include <string>

using CFNetwork::HTTPContentDecoder;

namespace {

const std::string s_text = "Kelmora: deflate body, deflate body.";
// s_text deflated without a wrapper, and with the zlib wrapper.
const std::string
    s_raw("\xf3\x4e\xcd\xc9\xcd\x2f\x4a\xb4\x52\x48\x49\x4d\xcb\x49\x2c\x49\x55\x48\xca\x4f\xa9\xd4"
          "\x41\xe1\xe9\x01\x00",
          27);
const std::string s_wrapped("\x78\xda" + s_raw + "\xf0\xe2\x0c\xe6");

TEST(HTTPContentDecoderTest, DeflateBodiesDecodeWithOrWithoutTheirWrapperHoweverTheBytesArrive)
{
    for (const std::string& body : {s_raw, s_wrapped}) {
        for (size_t pieceLength : {body.size(), size_t(1), size_t(2), size_t(5)}) {
            SCOPED_TRACE(testing::Message()
                         << (body == s_raw ? "raw" : "wrapped") << " in pieces of " << pieceLength);
            auto decoder = HTTPContentDecoder::forEncoding("deflate");
            ASSERT_TRUE(decoder);
            std::string decoded;
            for (size_t at = 0; at < body.size(); at += pieceLength) {
                auto piece = decoder->decode(body.data() + at, std::min(pieceLength, body.size() - at));
                ASSERT_TRUE(piece);
                decoded += piece->toString();
            }
            EXPECT_EQ(decoded, s_text);
            EXPECT_TRUE(decoder->isFinished());
        }
    }
}

} // namespace
