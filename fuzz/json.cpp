// The one-call JSON parser on any bytes: it answers as the stream parser does with the whole
// document (the same tree, keys in the same order and numbers of the same kind, or the same
// error text), and write-and-reread: whatever it accepts, the writer writes (compact, and
// human-readable with sorted keys) and the parser reads back as the same tree.
#include "fuzz/FuzzSupport.h"

#include "libs/json/JsonParser.h"
#include "libs/json/JsonWriter.h"

#include <cstddef>
#include <cstdint>

namespace {

// The compact text of a tree, keys in their order.
std::string compact(const Foundation::Value& tree)
{
    JsonWriter writer;
    return writer.stringWithObject(tree).value_or("(" + writer.error() + ")");
}

void expectSameAsStreamParser(std::string_view text, uint32_t maxDepth)
{
    JsonParser parser;
    parser.setMaxDepth(maxDepth);
    Foundation::Value tree = parser.objectWithString(text);
    std::string streamError;
    Foundation::Value streamTree = JsonParser::streamTree(text, maxDepth, streamError);
    if (tree.isNull() != streamTree.isNull())
        Fuzz::fail("the parser and the stream parser disagree on success",
                   "parser: " + parser.error() + "\nstream parser: " + streamError);
    if (tree.isNull()) {
        if (parser.error() != streamError)
            Fuzz::fail("the parser fails otherwise than the stream parser",
                       "parser: " + parser.error() + "\nstream parser: " + streamError);
        return;
    }
    if (!Fuzz::sameValue(tree, streamTree, Fuzz::Numbers::KeepKind) || compact(tree) != compact(streamTree))
        Fuzz::fail("the parser builds another tree than the stream parser",
                   "parser: " + compact(tree) + "\nstream parser: " + compact(streamTree));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    expectSameAsStreamParser(input, 32);
    // A small limit, so that documents reach it.
    expectSameAsStreamParser(input, 3);
    auto parse = [](std::string_view text, std::string& reason) {
        JsonParser parser;
        Foundation::Value tree = parser.objectWithString(text);
        reason = parser.error();
        return tree;
    };
    auto write = [](const Foundation::Value& tree, bool humanReadable, std::string& reason) {
        JsonWriter writer;
        writer.setHumanReadable(humanReadable);
        writer.setSortKeys(humanReadable);
        std::optional<std::string> text = writer.stringWithObject(tree);
        reason = writer.error();
        return text;
    };
    Fuzz::expectJsonRoundTrip(input, parse, write, Fuzz::Numbers::IntegerOrDecimal);
    return 0;
}
