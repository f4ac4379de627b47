// The vendor ad view's reader of its page's bridge calls (ZorvelBridgeCall) on any bytes, as a
// query and as the rest of a "zorvel://zorvelcall?" address: it ends; it keeps its bound on the
// number of pairs; every pair is UTF-8 text; pairs written back as the bridge script writes them
// (encodeURIComponent's UTF-8 escapes) read back to the same pairs; a pair written as escape()
// writes it reads back when it is plain ASCII ("+" as a blank) and is skipped when it holds
// "%uXXXX"; and a call read from an address is of the bridge's scheme and host, with the query
// the address carries.
#include "fuzz/FuzzSupport.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"
#include "platform/foundation/URL.h"
#include "platform/webview/WebViewBridge.h"
#include "sdk/zorvelads/ZorvelBridgeCall.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZorvelAdsBridgeCallFuzz {

// What a page's escape() makes of a UTF-8 text: "%XX" up to U+00FF, "%uXXXX" for each UTF-16
// unit beyond; letters, digits and "@*_+-./" as they are.
std::string escaped(std::string_view text)
{
    std::string out;
    for (char16_t unit : Foundation::toUTF16(text)) {
        bool plain = (unit >= 'A' && unit <= 'Z') || (unit >= 'a' && unit <= 'z') ||
                     (unit >= '0' && unit <= '9') ||
                     (unit < 0x80 && std::string_view("@*_+-./").find(char(unit)) != std::string_view::npos);
        if (plain)
            out += char(unit);
        else if (unit < 0x100)
            out += Foundation::format("%%%02X", unsigned(unit));
        else
            out += Foundation::format("%%u%04X", unsigned(unit));
    }
    return out;
}

bool isASCII(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

std::string blanked(std::string text)
{
    for (char& c : text)
        if (c == '+')
            c = ' ';
    return text;
}

bool beyondLatin1(std::string_view text)
{
    for (char16_t unit : Foundation::toUTF16(text))
        if (unit > 0xFF)
            return true;
    return false;
}

// One pair as escape() writes it: plain ASCII reads back ("+" as a blank); a pair with a
// character beyond Latin-1 ("%uXXXX") is skipped; Latin-1 ("%E9") is skipped unless its bytes
// happen to be UTF-8.
void checkScriptEscapedPair(const std::string& key, const std::string& value)
{
    const std::string query = escaped(key) + "=" + escaped(value);
    auto read = ZorvelBridgeCall::readQuery(query);
    if (!read || read->size() > 1)
        Fuzz::fail("one pair written as escape() writes it reads as more or is past the bound", query);
    if (isASCII(key) && isASCII(value)) {
        Foundation::Dictionary expected;
        expected.set(blanked(key), Foundation::Value(blanked(value)));
        Fuzz::expectSameValue(Foundation::Value(expected), Foundation::Value(*read), Fuzz::Numbers::KeepKind,
                              "an ASCII pair written as escape() writes it");
    } else if (beyondLatin1(key) || beyondLatin1(value)) {
        if (!read->empty())
            Fuzz::fail("a pair with escape()'s %uXXXX read as text", query);
    }
    for (const auto& [k, v] : *read)
        if (!Foundation::isValidUTF8(k) || !Foundation::isValidUTF8(v.string()))
            Fuzz::fail("a pair written as escape() writes it reads as no UTF-8 text", query);
}

void checkParams(const Foundation::Dictionary& params)
{
    if (params.size() > ZorvelBridgeCall::bridge().form().maxParameters)
        Fuzz::fail("more pairs than the bound", std::to_string(params.size()));
    std::string encoded;
    for (const auto& [key, value] : params) {
        if (!value.isString() || !Foundation::isValidUTF8(key) || !Foundation::isValidUTF8(value.string()))
            Fuzz::fail("a pair that is no UTF-8 text", key);
        encoded +=
            "&" + Foundation::percentEscape(key, "") + "=" + Foundation::percentEscape(value.string(), "");
        checkScriptEscapedPair(key, value.string());
    }
    auto again = ZorvelBridgeCall::readQuery(encoded);
    if (!again)
        Fuzz::fail("pairs written back are past the bound", encoded);
    Fuzz::expectSameValue(Foundation::Value(params), Foundation::Value(*again), Fuzz::Numbers::KeepKind,
                          "pairs written back as the bridge script writes them");
}

} // namespace ZorvelAdsBridgeCallFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ZorvelAdsBridgeCallFuzz;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::optional<Foundation::Dictionary> params = ZorvelBridgeCall::readQuery(bytes);
    if (params)
        checkParams(*params);

    for (const std::string& text : {bytes, "zorvel://zorvelcall?" + bytes}) {
        std::optional<Foundation::URL> url = Foundation::URL::fromString(text);
        if (!url)
            continue;
        std::optional<ZorvelBridgeCall> call = ZorvelBridgeCall::read(*url);
        if (!call)
            continue;
        if (Foundation::asciiLowercase(url->scheme().value_or("")) != "zorvel" || url->host() != "zorvelcall")
            Fuzz::fail("a call from an address of another scheme or host", text);
        if (call->query != url->query())
            Fuzz::fail("a call whose query is not the address's", text);
        auto read = ZorvelBridgeCall::readQuery(call->query.value_or(""));
        if (!read)
            Fuzz::fail("a call whose query is past the bound", text);
        Fuzz::expectSameValue(Foundation::Value(call->params), Foundation::Value(*read),
                              Fuzz::Numbers::KeepKind, "a call's pairs and its query's");
        checkParams(call->params);
        (void)call->eventWithQuery();
    }
    return 0;
}
