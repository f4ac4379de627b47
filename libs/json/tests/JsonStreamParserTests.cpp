#include "libs/json/JsonParser.h"
#include "libs/json/JsonStreamParser.h"
#include "libs/json/JsonStreamParserAccumulator.h"
#include "libs/json/JsonStreamParserAdapter.h"
#include "testing/TypedDump.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Foundation::Value;

namespace {

// A stream parser wired to an adapter and an accumulator, as the one-call parser wires them.
struct Pipeline {
    std::shared_ptr<JsonStreamParserAccumulator> accumulator =
        std::make_shared<JsonStreamParserAccumulator>();
    std::shared_ptr<JsonStreamParserAdapter> adapter = std::make_shared<JsonStreamParserAdapter>();
    JsonStreamParser parser;

    Pipeline()
    {
        adapter->setDelegate(accumulator);
        parser.setDelegate(adapter);
    }
};

// Keeps every value the adapter hands over, in order, marked by how it arrived.
class Recorder : public JsonStreamParserAdapterDelegate {
public:
    void parserFoundArray(JsonStreamParser&, Value array) override
    {
        found.push_back("A" + typedDump(array));
    }
    void parserFoundObject(JsonStreamParser&, Value object) override
    {
        found.push_back("O" + typedDump(object));
    }
    std::vector<std::string> found;
};

// Everything the tokeniser converts, with escapes and multi-byte characters to split.
const std::string kDocument =
    R"({"shows":[{"id":1201,"title":"Игра престолов","rating":8.9,"zero_season":false,)"
    R"("cats":"3#7","poster":"http:\/\/127.0.0.1\/p\/1201.jpg"},)"
    R"({"id":-42,"title":"Tab\there \"quoted\" \u00e9\uD83D\uDE00 €😀","rating":1e2,"big":123456789012345678901234,)"
    R"("wide":18446744073709551616,"tiny":-0.5e-3,"none":null,"yes":true,"nested":[[],{},[[1]]]}],)"
    R"("count":2})";

// Feeds the document in pieces of the given sizes (cycling) and checks that every piece but
// the last waits for more data.
Value feedInPieces(const std::string& document, const std::vector<size_t>& sizes)
{
    Pipeline pipeline;
    size_t at = 0;
    for (size_t i = 0; at < document.size(); ++i) {
        size_t size = std::min(sizes[i % sizes.size()], document.size() - at);
        JsonStreamParserStatus status = pipeline.parser.parse(std::string_view(document).substr(at, size));
        at += size;
        EXPECT_EQ(status, at == document.size() ? JsonStreamParserStatus::Complete
                                                : JsonStreamParserStatus::WaitingForData)
            << "after " << at << " bytes: " << pipeline.parser.error();
        if (status == JsonStreamParserStatus::Error)
            return {};
    }
    return pipeline.accumulator->value();
}

TEST(JsonStreamParserTest, APieceAtATimeGivesTheSameTreeAsTheWholeDocument)
{
    JsonParser parser;
    std::string whole = typedDump(parser.objectWithString(kDocument));
    ASSERT_NE(whole, "null") << parser.error();
    EXPECT_EQ(typedDump(feedInPieces(kDocument, {1})), whole);
    EXPECT_EQ(typedDump(feedInPieces(kDocument, {3, 5, 7, 2})), whole);
    EXPECT_EQ(typedDump(feedInPieces(kDocument, {kDocument.size() / 2 + 1})), whole);
}

TEST(JsonStreamParserTest, WaitsForTheRestOfASplitDocument)
{
    Pipeline pipeline;
    EXPECT_EQ(pipeline.parser.parse("[1,"), JsonStreamParserStatus::WaitingForData);
    EXPECT_EQ(pipeline.parser.parse("2]"), JsonStreamParserStatus::Complete);
    EXPECT_EQ(typedDump(pipeline.accumulator->value()), "[i1,i2]");

    // A number is only complete once the byte after it has arrived.
    Pipeline numbers;
    EXPECT_EQ(numbers.parser.parse("[12"), JsonStreamParserStatus::WaitingForData);
    EXPECT_EQ(numbers.parser.parse("34.5"), JsonStreamParserStatus::WaitingForData);
    EXPECT_EQ(numbers.parser.parse("e1]  "), JsonStreamParserStatus::Complete);
    EXPECT_EQ(typedDump(numbers.accumulator->value()), "[d12345]");
}

TEST(JsonStreamParserTest, ErrorsFoundInALaterPieceAreFinal)
{
    Pipeline pipeline;
    EXPECT_EQ(pipeline.parser.parse(R"(["\uD8)"), JsonStreamParserStatus::WaitingForData);
    EXPECT_EQ(pipeline.parser.parse(R"(3D\u00)"), JsonStreamParserStatus::WaitingForData);
    EXPECT_EQ(pipeline.parser.parse(R"(41"])"), JsonStreamParserStatus::Error);
    EXPECT_EQ(pipeline.parser.error(), "Invalid low character in surrogate pair");
    EXPECT_TRUE(pipeline.parser.state().isError());
    EXPECT_EQ(pipeline.parser.parse("[]"), JsonStreamParserStatus::Error);

    Pipeline broken;
    EXPECT_EQ(broken.parser.parse("[\"\xD0"), JsonStreamParserStatus::WaitingForData);
    EXPECT_EQ(broken.parser.parse("\x9F\xD0\"]"), JsonStreamParserStatus::Error);
    EXPECT_EQ(broken.parser.error(), "Broken Unicode encoding");
}

TEST(JsonStreamParserTest, CompleteRefusesMoreUnlessSeveralDocumentsAreAllowed)
{
    Pipeline single;
    EXPECT_EQ(single.parser.parse("[1]"), JsonStreamParserStatus::Complete);
    EXPECT_EQ(single.parser.parse("  "), JsonStreamParserStatus::Complete);
    EXPECT_EQ(single.parser.parse("{}"), JsonStreamParserStatus::Error);
    EXPECT_EQ(single.parser.error(), "Token 'start of object' not expected after outer-most array or object");

    auto recorder = std::make_shared<Recorder>();
    auto adapter = std::make_shared<JsonStreamParserAdapter>();
    adapter->setDelegate(recorder);
    JsonStreamParser parser;
    parser.setDelegate(adapter);
    parser.setSupportMultipleDocuments(true);
    EXPECT_EQ(parser.parse(R"([1]{"a":2} [)"), JsonStreamParserStatus::WaitingForData);
    EXPECT_EQ(parser.parse("3]"), JsonStreamParserStatus::WaitingForData);
    EXPECT_EQ(recorder->found, (std::vector<std::string>{"A[i1]", R"(O{"a":i2})", "A[i3]"}));
}

TEST(JsonStreamParserTest, SkippedLevelsHandEachInnerValueOverAsItCompletes)
{
    auto recorder = std::make_shared<Recorder>();
    auto adapter = std::make_shared<JsonStreamParserAdapter>();
    adapter->setDelegate(recorder);
    adapter->setLevelsToSkip(1);
    JsonStreamParser parser;
    parser.setDelegate(adapter);
    EXPECT_EQ(parser.parse(R"([{"a":[1]},[2,[3]],"s",4])"), JsonStreamParserStatus::Complete);
    EXPECT_EQ(recorder->found, (std::vector<std::string>{R"(O{"a":[i1]})", "A[i2,[i3]]", R"(O"s")", "Oi4"}));
    EXPECT_EQ(adapter->depth(), 0u);
}

TEST(JsonStreamParserTest, AParserWhoseDelegateWentAwayStillParses)
{
    JsonStreamParser parser;
    {
        auto adapter = std::make_shared<JsonStreamParserAdapter>();
        parser.setDelegate(adapter);
    }
    EXPECT_EQ(parser.parse(R"({"a":[1,2]})"), JsonStreamParserStatus::Complete);
}

} // namespace
