// The rich-media SDK's JSON parser on any bytes, and write-and-reread: whatever it accepts, its
// writer writes (compact, and human-readable with sorted keys) and the parser reads back as the
// same tree. A refusal always leaves an error trace.
#include "fuzz/FuzzSupport.h"

#include "sdk/cadrelle/CdJsonParser.h"
#include "sdk/cadrelle/CdJsonWriter.h"

#include <cstddef>
#include <cstdint>

using Foundation::Value;

namespace {

std::string traceOf(const CdJsonBase& worker)
{
    std::string text;
    for (const auto& error : worker.errorTrace())
        text += error->localizedDescription() + "\n";
    return text;
}

void writeAndReread(const Value& tree, bool humanReadable)
{
    CdJsonWriter writer;
    writer.setHumanReadable(humanReadable);
    writer.setSortKeys(humanReadable);
    std::optional<std::string> text = writer.stringWithObject(tree);
    if (!text)
        Fuzz::fail("the writer refused a tree the parser made", traceOf(writer) + tree.description());
    CdJsonParser parser;
    Value reread = parser.objectWithString(*text);
    if (reread.isNull())
        Fuzz::fail("the parser refused what the writer wrote", traceOf(parser) + *text);
    Fuzz::expectSameValue(tree, reread, Fuzz::Numbers::KeepKind, "a written tree reads back otherwise");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CdJsonParser parser;
    Value tree = parser.objectWithString(std::string_view(reinterpret_cast<const char*>(data), size));
    if (tree.isNull()) {
        if (parser.errorTrace().empty())
            Fuzz::fail("a refused document without a trace");
        return 0;
    }
    if (!tree.isArray() && !tree.isDictionary())
        Fuzz::fail("the outer-most value is neither an array nor an object", tree.description());
    writeAndReread(tree, false);
    writeAndReread(tree, true);
    return 0;
}
