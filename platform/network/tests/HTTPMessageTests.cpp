#include "platform/network/HTTPMessage.h"

#include <gtest/gtest.h>

#include <string>

using CFNetwork::HTTPMessage;

namespace {

struct Received {
    bool accepted = true;
    bool complete = false;
    int status = 0;
    std::string fields;
    std::string body;
};

Received receive(const std::string& bytes, size_t pieceLength)
{
    auto message = HTTPMessage::createEmpty(false);
    Received r;
    for (size_t at = 0; at < bytes.size() && r.accepted; at += pieceLength)
        r.accepted = message->appendBytes(bytes.data() + at, std::min(pieceLength, bytes.size() - at));
    r.complete = message->isHeaderComplete();
    r.status = message->statusCode();
    for (const auto& [name, value] : message->headerFields())
        r.fields += name + "=" + value + ";";
    r.body = message->body().toString();
    return r;
}

TEST(HTTPMessageTest, AHeaderEndsAtItsFirstEmptyLineWhateverTheLineEndingsAndPieces)
{
    struct Case {
        std::string bytes;
        std::string fields;
        std::string body;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nA: 1\r\n\r\nbody", "A=1;", "body"},
        {"HTTP/1.1 200 OK\nA: 1\n\nbody", "A=1;", "body"},
        {"HTTP/1.1 200 OK\r\nA: 1\n\r\nbody", "A=1;", "body"},
        // A body may hold what would end a header of the other line ending.
        {"HTTP/1.1 200 OK\nA: 1\n\nbody\r\n\r\n", "A=1;", "body\r\n\r\n"},
        {"HTTP/1.1 200 OK\r\nA: 1\r\n\r\nbody\n\n", "A=1;", "body\n\n"},
    };
    for (const Case& c : cases) {
        for (size_t pieceLength : {c.bytes.size(), size_t(1), size_t(3)}) {
            SCOPED_TRACE(testing::Message() << c.bytes << " in pieces of " << pieceLength);
            Received r = receive(c.bytes, pieceLength);
            EXPECT_TRUE(r.accepted && r.complete);
            EXPECT_EQ(r.status, 200);
            EXPECT_EQ(r.fields, c.fields);
            EXPECT_EQ(r.body, c.body);
        }
    }
}

// A field's value never starts or ends with white space, as it would not after being written
// out and read again.
TEST(HTTPMessageTest, FoldedLinesAndRepeatedFieldsJoinWithoutEmptyEdges)
{
    const std::pair<const char*, const char*> cases[] = {
        {"A: x\r\nA: y\r\n", "A=x, y;"},        {"A: x\r\nA:\r\n", "A=x;"}, {"A:\r\nA: y\r\n", "A=y;"},
        {"A: x\r\n  y\r\n", "A=x y;"},          {"A:\r\n  y\r\n", "A=y;"},  {"A: x\r\n \t\r\n", "A=x;"},
        {"A: x\r\n\ty \r\n z\r\n", "A=x y z;"},
    };
    for (const auto& [fields, parsed] : cases) {
        Received r = receive(std::string("HTTP/1.1 200 OK\r\n") + fields + "\r\n", 1);
        EXPECT_EQ(r.fields, parsed) << fields;
    }
}

} // namespace
