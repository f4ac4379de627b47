// The one-call JSON parser on any bytes, and write-and-reread: whatever it accepts, the writer
// writes (compact, and human-readable with sorted keys) and the parser reads back as the same
// tree.
#include "fuzz/FuzzSupport.h"

#include "libs/json/JsonParser.h"
#include "libs/json/JsonWriter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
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
    Fuzz::expectJsonRoundTrip(std::string_view(reinterpret_cast<const char*>(data), size), parse, write,
                              Fuzz::Numbers::IntegerOrDecimal);
    return 0;
}
