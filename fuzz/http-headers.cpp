// HTTP response headers from any bytes, as the engine hands them up: the message read in
// pieces (split anywhere, as they arrive) must be the message read whole; a complete header
// read back from its own serialised form must be the same; and what the URL response and the
// request library read from its fields (MIME type, charset, length, file name, dates) is
// computed without fault.
#include "fuzz/FuzzSupport.h"

#include "libs/http/HttpRequest.h"
#include "platform/network/HTTPMessage.h"
#include "platform/network/HTTPURLResponse.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using CFNetwork::HTTPMessage;
using Foundation::Value;

namespace {

struct Reading {
    std::shared_ptr<HTTPMessage> message;
    bool accepted = true;
};

Reading read(std::string_view bytes, size_t pieceLength)
{
    Reading reading{HTTPMessage::createEmpty(false)};
    while (!bytes.empty() && reading.accepted) {
        size_t length = std::min(bytes.size(), pieceLength);
        reading.accepted = reading.message->appendBytes(bytes.data(), length);
        bytes.remove_prefix(length);
    }
    return reading;
}

std::string describe(const Reading& reading)
{
    const HTTPMessage& m = *reading.message;
    std::string text = std::string(reading.accepted ? "accepted" : "refused") +
                       (m.isHeaderComplete() ? " complete " : " incomplete ") + m.responseStatusLine() +
                       " | " + m.version() + " " + std::to_string(m.statusCode()) + "\n";
    for (const auto& [name, value] : m.headerFields())
        text += name + ": " + value + "\n";
    return text + "body " + std::to_string(m.body().length()) + " bytes";
}

void readFields(const HTTPMessage& message)
{
    auto url = Foundation::URL::fromString("http://127.0.0.1:8080/files/video.mp4");
    auto response = Foundation::HTTPURLResponse::create(*url, message.statusCode(), message.version(),
                                                        message.allHeaderFields());
    response->suggestedFilename();
    if (response->expectedContentLength() < -1)
        Fuzz::fail("a negative expected length", std::to_string(response->expectedContentLength()));
    const Foundation::Dictionary& fields = response->allHeaderFields();
    std::string mimeType;
    std::optional<uint32_t> encoding;
    HttpRequest::parseMimeType(&mimeType, &encoding, HttpRequest::headerValue(fields, "Content-Type"));
    for (const char* name : {"Date", "Expires", "Last-Modified"})
        if (auto date = HttpRequest::headerValue(fields, name))
            HttpRequest::dateFromRFC1123String(*date);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    Reading whole = read(bytes, bytes.size());
    Reading pieces = read(bytes, 1 + data[0] % 16);
    if (describe(whole) != describe(pieces))
        Fuzz::fail("a header read in pieces differs from the header read whole",
                   "whole: " + describe(whole) + "\npieces: " + describe(pieces));
    if (!whole.accepted || !whole.message->isHeaderComplete())
        return 0;

    Foundation::Data serialised = whole.message->serializedMessage();
    Reading reread = read(serialised.view(), serialised.length());
    if (describe(reread) != describe(whole))
        Fuzz::fail("a serialised header reads back otherwise",
                   "read: " + describe(whole) + "\nreread: " + describe(reread));
    readFields(*whole.message);
    return 0;
}
