// The rich-media SDK's JSON parser on any bytes, and write-and-reread: whatever it accepts, its
// writer writes (compact, and human-readable with sorted keys) and the parser reads back as the
// same tree. A refusal always leaves an error trace.
#include "fuzz/FuzzSupport.h"

#include "sdk/cadrelle/CdJsonParser.h"
#include "sdk/cadrelle/CdJsonWriter.h"

#include <cstddef>
#include <cstdint>

namespace {

std::string traceOf(const CdJsonBase& worker)
{
    std::string text;
    for (const auto& error : worker.errorTrace())
        text += error->localizedDescription() + "\n";
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto parse = [](std::string_view text, std::string& reason) {
        CdJsonParser parser;
        Foundation::Value tree = parser.objectWithString(text);
        reason = traceOf(parser);
        return tree;
    };
    auto write = [](const Foundation::Value& tree, bool humanReadable, std::string& reason) {
        CdJsonWriter writer;
        writer.setHumanReadable(humanReadable);
        writer.setSortKeys(humanReadable);
        std::optional<std::string> text = writer.stringWithObject(tree);
        reason = traceOf(writer);
        return text;
    };
    // Every number is a decimal both ways.
    Fuzz::expectJsonRoundTrip(std::string_view(reinterpret_cast<const char*>(data), size), parse, write,
                              Fuzz::Numbers::KeepKind);
    return 0;
}
