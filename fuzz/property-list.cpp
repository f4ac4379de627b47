// Property lists, XML or binary, from any bytes, and write-and-reread: whatever the reader
// accepts, the writer writes in both formats and the reader reads back as the same tree (XML
// keeps dates to the second only, as the format does).
#include "fuzz/FuzzSupport.h"

#include "platform/foundation/PropertyList.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

using Foundation::Data;
using Foundation::Date;
using Foundation::PropertyList;
using Foundation::Value;

namespace {

// A known fault being mended elsewhere, skipped until the mend lands so that the run goes on
// to find others: libplist aborts on a NUL inside an XML string or key.
bool reachesKnownFault(std::string_view bytes)
{
    if (bytes.starts_with("bplist"))
        return false;
    return bytes.find('\0') != std::string_view::npos || bytes.find("&#0") != std::string_view::npos ||
           bytes.find("&#x0") != std::string_view::npos || bytes.find("&#X0") != std::string_view::npos;
}

// The tree as an XML list can hold it: dates to the whole second.
Value wholeSeconds(const Value& tree)
{
    return Fuzz::mapLeaves(tree, [](const Value& value) {
        return value.isDate()
                   ? Value(Date::fromReferenceDate(std::floor(value.date().timeIntervalSinceReferenceDate())))
                   : value;
    });
}

void writeAndReread(const Value& tree, PropertyList::Format format)
{
    bool xml = format == PropertyList::Format::XML;
    std::optional<Data> written = PropertyList::toData(tree, format);
    if (!written)
        Fuzz::fail(xml ? "the XML writer refused a tree the reader made" : "the binary writer refused a tree",
                   tree.description());
    std::optional<Value> reread = PropertyList::fromData(*written);
    if (!reread)
        Fuzz::fail(xml ? "the reader refused written XML" : "the reader refused a written binary list",
                   written->toString());
    Fuzz::expectSameValue(xml ? wholeSeconds(tree) : tree, *reread, Fuzz::Numbers::KeepKind,
                          xml ? "a tree written as XML reads back otherwise"
                              : "a tree written as a binary list reads back otherwise",
                          xml ? 0 : Fuzz::BinaryDateSlack);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (reachesKnownFault(bytes))
        return 0;
    std::optional<Value> tree = PropertyList::fromData(Data(data, size));
    if (!tree || Fuzz::holdsKnownPropertyListFault(*tree))
        return 0;
    writeAndReread(*tree, PropertyList::Format::Binary);
    writeAndReread(*tree, PropertyList::Format::XML);
    return 0;
}
