// The one-call JSON parser on any bytes, and write-and-reread: whatever it accepts, the writer
// writes (compact, and human-readable with sorted keys) and the parser reads back as the same
// tree.
#include "fuzz/FuzzSupport.h"

#include "libs/json/JsonParser.h"
#include "libs/json/JsonWriter.h"

#include <cstddef>
#include <cstdint>

using Foundation::Value;

namespace {

void writeAndReread(const Value& tree, bool humanReadable)
{
    JsonWriter writer;
    writer.setHumanReadable(humanReadable);
    writer.setSortKeys(humanReadable);
    std::optional<std::string> text = writer.stringWithObject(tree);
    if (!text)
        Fuzz::fail("the writer refused a tree the parser made", writer.error() + "\n" + tree.description());
    JsonParser parser;
    Value reread = parser.objectWithString(*text);
    if (reread.isNull())
        Fuzz::fail("the parser refused what the writer wrote", parser.error() + "\n" + *text);
    Fuzz::expectSameValue(tree, reread, Fuzz::Numbers::IntegerOrDecimal,
                          "a written tree reads back otherwise");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    JsonParser parser;
    Value tree = parser.objectWithString(std::string_view(reinterpret_cast<const char*>(data), size));
    if (tree.isNull()) {
        if (parser.error().empty())
            Fuzz::fail("a refused document without a reason");
        return 0;
    }
    if (!tree.isArray() && !tree.isDictionary())
        Fuzz::fail("the outer-most value is neither an array nor an object", tree.description());
    writeAndReread(tree, false);
    writeAndReread(tree, true);
    return 0;
}
