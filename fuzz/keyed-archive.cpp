// Keyed archives from any bytes (the URL cache reads them from disk), with the URL responses the
// network layer registers, and write-and-reread: whatever the unarchiver builds, the archiver
// writes and the unarchiver reads back as the same graph.
#include "fuzz/FuzzSupport.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/network/HTTPURLResponse.h"

#include <cstddef>
#include <cstdint>

using Foundation::Data;
using Foundation::Dictionary;
using Foundation::Value;

namespace {

// Responses as the dictionaries of what they archive, so that graphs compare by content.
Value contentOf(const Value& graph)
{
    return Fuzz::mapLeaves(graph, [](const Value& value) {
        if (!value.isObject())
            return value;
        Dictionary fields{{"class", Value(value.object()->className())}};
        if (auto response = value.objectAs<Foundation::URLResponse>()) {
            fields.set("URL", response->url() ? Value(response->url()->absoluteString()) : Value());
            fields.set("MIMEType", response->mimeType() ? Value(*response->mimeType()) : Value());
            fields.set("expectedContentLength", Value(response->expectedContentLength()));
            fields.set("textEncodingName",
                       response->textEncodingName() ? Value(*response->textEncodingName()) : Value());
        }
        if (auto http = value.objectAs<Foundation::HTTPURLResponse>()) {
            fields.set("statusCode", Value(http->statusCode()));
            fields.set("HTTPVersion", Value(http->httpVersion()));
            // A header's value may itself be an object (the archive says what it holds).
            fields.set("allHeaderFields", contentOf(Value(http->allHeaderFields())));
        }
        return Value(std::move(fields));
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::optional<Value> graph = Foundation::KeyedUnarchiver::unarchiveObjectWithData(Data(data, size));
    if (!graph)
        return 0;
    Value content = contentOf(*graph);
    std::optional<Data> written = Foundation::KeyedArchiver::archivedDataWithRootObject(*graph);
    if (!written)
        Fuzz::fail("the archiver refused a graph the unarchiver built", content.description());
    std::optional<Value> reread = Foundation::KeyedUnarchiver::unarchiveObjectWithData(*written);
    if (!reread)
        Fuzz::fail("the unarchiver refused a written archive", content.description());
    Fuzz::expectSameValue(content, contentOf(*reread), Fuzz::Numbers::KeepKind,
                          "a written graph reads back otherwise");
    return 0;
}
