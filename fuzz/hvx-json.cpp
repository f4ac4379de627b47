// The ad SDK's JSON reading on any bytes, and write-and-reread: whatever dictionary or array it
// reads, it writes back (compact, line terminators escaped) and reads as the same tree, and the
// written text never holds a raw U+2028 or U+2029.
#include "fuzz/FuzzSupport.h"

#include "sdk/hvx/support/HVXMacros.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using Foundation::Value;

namespace {

void writeAndReread(const Value& tree)
{
    std::optional<std::string> text =
        tree.isArray() ? HVXMacros::jsonifyArray(tree) : HVXMacros::jsonifyDictionary(tree);
    if (!text || text->empty())
        Fuzz::fail("the SDK refused to write a tree it read", tree.description());
    if (text->find("\xE2\x80\xA8") != std::string::npos || text->find("\xE2\x80\xA9") != std::string::npos)
        Fuzz::fail("a line terminator went out unescaped", *text);
    Value reread;
    if (tree.isArray()) {
        if (auto array = HVXMacros::readJsonIntoArray(*text))
            reread = *array;
    } else if (auto dictionary = HVXMacros::readJsonIntoDictionary(*text)) {
        reread = *dictionary;
    }
    if (reread.isNull())
        Fuzz::fail("the SDK refused what it wrote", *text);
    Fuzz::expectSameValue(tree, reread, Fuzz::Numbers::KeepKind, "a written tree reads back otherwise");
    if (tree.isDictionary() && tree.dictionary().keys() != reread.dictionary().keys())
        Fuzz::fail("the keys came back in another order", *text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto dictionary = HVXMacros::readJsonIntoDictionary(text);
    auto array = HVXMacros::readJsonIntoArray(text);
    if (dictionary && array)
        Fuzz::fail("one text read as both a dictionary and an array");
    if (dictionary)
        writeAndReread(*dictionary);
    if (array)
        writeAndReread(*array);
    return 0;
}
