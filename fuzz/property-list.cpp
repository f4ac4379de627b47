// Property lists, XML or binary, from any bytes, and write-and-reread: whatever the reader
// accepts, the writer writes in both formats and the reader reads back as the same tree (XML
// keeps dates to the second within 32 bits, as the format does, and refuses what it has no
// form for).
#include "fuzz/FuzzSupport.h"

#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using Foundation::Data;
using Foundation::Date;
using Foundation::PropertyList;
using Foundation::Value;

namespace {

// What XML has no form for: a text (or key) with a NUL, a date that is no number, an integer
// beyond signed 64 bits. Writing such a tree as XML is refused rather than changed.
bool xmlCannotHold(const Value& value)
{
    auto hasNul = [](const std::string& text) { return text.find('\0') != std::string::npos; };
    switch (value.type()) {
    case Value::Type::String:
        return hasNul(value.string());
    case Value::Type::Date:
        return !std::isfinite(value.date().timeIntervalSinceReferenceDate());
    case Value::Type::Integer:
        return value.isUnsignedInteger() && value.unsignedLongLongValue() > uint64_t(INT64_MAX);
    case Value::Type::Array:
        return std::any_of(value.array().begin(), value.array().end(), xmlCannotHold);
    case Value::Type::Dictionary:
        return std::any_of(value.dictionary().begin(), value.dictionary().end(), [&](const auto& entry) {
            return hasNul(entry.first) || xmlCannotHold(entry.second);
        });
    default:
        return false;
    }
}

// The tree as an XML list holds it: dates to the whole second, within 32 bits from 2001.
Value asXMLHoldsIt(const Value& tree)
{
    return Fuzz::mapLeaves(tree, [](const Value& value) {
        if (!value.isDate())
            return value;
        double seconds = std::floor(value.date().timeIntervalSinceReferenceDate());
        return Value(Date::fromReferenceDate(std::clamp(seconds, -2147483648.0, 2147483647.0)));
    });
}

void writeAndReread(const Value& tree, PropertyList::Format format)
{
    bool xml = format == PropertyList::Format::XML;
    std::optional<Data> written = PropertyList::toData(tree, format);
    if (xml && xmlCannotHold(tree)) {
        if (written)
            Fuzz::fail("XML was written for a tree it cannot hold", written->toString());
        return;
    }
    if (!written)
        Fuzz::fail(xml ? "the XML writer refused a tree the reader made" : "the binary writer refused a tree",
                   tree.description());
    std::optional<Value> reread = PropertyList::fromData(*written);
    if (!reread)
        Fuzz::fail(xml ? "the reader refused written XML" : "the reader refused a written binary list",
                   written->toString());
    Fuzz::expectSameValue(xml ? asXMLHoldsIt(tree) : tree, *reread, Fuzz::Numbers::KeepKind,
                          xml ? "a tree written as XML reads back otherwise"
                              : "a tree written as a binary list reads back otherwise");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::optional<Value> tree = PropertyList::fromData(Data(data, size));
    if (!tree)
        return 0;
    writeAndReread(*tree, PropertyList::Format::Binary);
    writeAndReread(*tree, PropertyList::Format::XML);
    return 0;
}
