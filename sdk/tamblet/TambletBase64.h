// Standard Base64 (the RFC 4648 alphabet with "=" padding) as the SDK reads and writes it: the
// device document encodes the hardware address with it. Decoding is strict about what it
// accepts: white space is skipped, any other character outside the alphabet refuses the text,
// and the first "=" ends the data.
#pragma once

#include "platform/foundation/Data.h"

#include <optional>
#include <string>
#include <string_view>

class TambletBase64 {
public:
    // The UTF-8 bytes of the text, encoded; nothing for an empty text.
    static std::optional<std::string> encode(std::string_view text);
    // Nothing for no bytes.
    static std::optional<std::string> encodeBase64WithData(const Foundation::Data& data);
    // Nothing for text that is not ASCII, holds a character outside the alphabet (white space
    // aside), or has "=" in the second place of a group of four.
    static std::optional<Foundation::Data> decodeBase64WithString(std::string_view text);
    // The decoded bytes read as UTF-8 text; nothing where decoding gives nothing or the bytes
    // are no UTF-8.
    static std::optional<std::string> decode(std::string_view text);
};
