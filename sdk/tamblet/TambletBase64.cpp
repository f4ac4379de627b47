#include "sdk/tamblet/TambletBase64.h"

#include "platform/foundation/String.h"

#include <array>
#include <cstdint>

namespace {

// The value of an alphabet character; -1 for "=", -2 for white space to skip, -3 for anything
// else.
constexpr std::array<int8_t, 256> decodingTable()
{
    std::array<int8_t, 256> table{};
    for (auto& entry : table)
        entry = -3;
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < alphabet.size(); ++i)
        table[uint8_t(alphabet[i])] = int8_t(i);
    table[uint8_t('=')] = -1;
    for (char space : {'\t', '\n', '\f', '\r', ' '})
        table[uint8_t(space)] = -2;
    return table;
}

} // namespace

std::optional<std::string> TambletBase64::encode(std::string_view text)
{
    return encodeBase64WithData(Foundation::Data::fromString(text));
}

std::optional<std::string> TambletBase64::encodeBase64WithData(const Foundation::Data& data)
{
    if (data.empty())
        return std::nullopt;
    return data.base64Encoded();
}

std::optional<Foundation::Data> TambletBase64::decodeBase64WithString(std::string_view text)
{
    static constexpr std::array<int8_t, 256> table = decodingTable();
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 3);
    uint32_t group = 0;
    int filled = 0;
    for (unsigned char c : text) {
        if (c >= 0x80)
            return std::nullopt;
        int8_t value = table[c];
        if (value == -2)
            continue;
        if (value == -3)
            return std::nullopt;
        if (value == -1) {
            // "=" ends the data; a group of one character carries no whole byte.
            if (filled == 1)
                return std::nullopt;
            break;
        }
        group = (group << 6) | uint32_t(value);
        if (++filled == 4) {
            bytes += char(group >> 16);
            bytes += char(group >> 8);
            bytes += char(group);
            group = 0;
            filled = 0;
        }
    }
    // What a short last group holds: two characters give one byte, three give two.
    if (filled == 2)
        bytes += char(group >> 4);
    else if (filled == 3) {
        bytes += char(group >> 10);
        bytes += char(group >> 2);
    }
    return Foundation::Data::fromString(bytes);
}

std::optional<std::string> TambletBase64::decode(std::string_view text)
{
    auto data = decodeBase64WithString(text);
    if (!data)
        return std::nullopt;
    std::string bytes = data->toString();
    if (!Foundation::isValidUTF8(bytes))
        return std::nullopt;
    return bytes;
}
