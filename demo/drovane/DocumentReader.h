// The demo collector's reader of what the performance agent posts: the body is decoded as its
// "Content-Encoding" says ("identity", or "deflate": a zlib stream, at most 8 MiB inflated),
// parsed as JSON (with the application's own JSON library, not the agent's serialisation), and
// checked for the shape of a connect document (two arrays: three application texts and ten
// device facts) or a data document (six elements, with arrays of transactions and errors and
// an object of measurements).
#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace Demo::Performance {

struct ConnectDocument {
    Foundation::Array application; // display name, short version, bundle identifier
    Foundation::Array device;      // ten facts
};

struct DataDocument {
    Foundation::Value dataToken;
    Foundation::Array device;
    double duration = 0;
    Foundation::Array transactions;
    Foundation::Dictionary measurements;
    Foundation::Array errors;
};

struct ReadResult {
    std::optional<Foundation::Value> json; // the parsed document, when it parsed
    std::string error;                     // why it was refused
};

inline constexpr size_t MaximumInflatedSize = 8 * 1024 * 1024;

// Decodes the body: nothing for an unknown encoding or a broken or oversized deflate stream.
std::optional<std::string> decodeBody(std::string_view body, std::string_view contentEncoding,
                                      std::string* error);
ReadResult readDocument(std::string_view body, std::string_view contentEncoding);
std::optional<ConnectDocument> connectDocument(const Foundation::Value& json, std::string* error);
std::optional<DataDocument> dataDocument(const Foundation::Value& json, std::string* error);

} // namespace Demo::Performance
