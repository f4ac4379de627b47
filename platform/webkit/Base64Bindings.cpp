#include "platform/webkit/detail/Base64Bindings.h"

#include "platform/foundation/Data.h"
#include "platform/webkit/Node.h"
#include "platform/webkit/detail/ScriptBindings.h"

#include <optional>
#include <string>
#include <vector>

namespace WebKit {

namespace {

bool isBase64Blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool isBase64Digit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// The bytes `text` stands for, by the forgiving decoding browsers use; none when it is not Base64.
std::optional<std::string> forgivingBase64(std::string_view text)
{
    std::string digits;
    for (char c : text)
        if (!isBase64Blank(c))
            digits += c;
    if (digits.size() % 4 == 0) {
        for (int i = 0; i < 2 && !digits.empty() && digits.back() == '='; ++i)
            digits.pop_back();
    }
    if (digits.size() % 4 == 1)
        return std::nullopt;
    for (char c : digits)
        if (!isBase64Digit(c))
            return std::nullopt;
    auto data = Foundation::Data::fromBase64(digits);
    if (!data)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(data->bytes()), data->length());
}

} // namespace

void Base64Bindings::install()
{
    duk_context* c = m_bindings.heap().context();
    duk_push_global_object(c);
    m_bindings.method(
        -1, "atob",
        [](duk_context* c) {
            if (duk_get_top(c) < 1)
                throw DomError(
                    "TypeError",
                    "Failed to execute 'atob' on 'Window': 1 argument required, but only 0 present.");
            auto bytes = forgivingBase64(ScriptBindings::stringArgument(c, 0));
            if (!bytes)
                throw DomError(
                    "InvalidCharacterError",
                    "Failed to execute 'atob' on 'Window': The string to be decoded is not correctly "
                    "encoded.");
            // Each byte is one character of the answer.
            std::string text;
            for (unsigned char byte : *bytes) {
                if (byte < 0x80) {
                    text += char(byte);
                } else {
                    text += char(0xC0 | (byte >> 6));
                    text += char(0x80 | (byte & 0x3F));
                }
            }
            duk_push_lstring(c, text.data(), text.size());
            return duk_ret_t(1);
        },
        DUK_VARARGS);
    m_bindings.method(
        -1, "btoa",
        [](duk_context* c) {
            if (duk_get_top(c) < 1)
                throw DomError(
                    "TypeError",
                    "Failed to execute 'btoa' on 'Window': 1 argument required, but only 0 present.");
            duk_to_string(c, 0);
            std::vector<uint8_t> bytes;
            for (duk_size_t i = 0, length = duk_get_length(c, 0); i < length; ++i) {
                duk_codepoint_t code = duk_char_code_at(c, 0, i);
                if (code > 0xFF)
                    throw DomError("InvalidCharacterError",
                                   "Failed to execute 'btoa' on 'Window': The string to be encoded contains "
                                   "characters outside of the Latin1 range.");
                bytes.push_back(uint8_t(code));
            }
            ScriptBindings::pushString(c, Foundation::Data(std::move(bytes)).base64Encoded());
            return duk_ret_t(1);
        },
        DUK_VARARGS);
    duk_pop(c);
}

} // namespace WebKit
