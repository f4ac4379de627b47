// The rich-media SDK's reading of an ad page's command URLs (CdJavascriptBridge::readCommandURL)
// on any bytes: it ends; only the four command prefixes read; a command without "?" keeps its
// case and has no parameters, one with "?" is lower-cased; every parameter is UTF-8 text
// (escape()'s %XX and %uXXXX forms and UTF-8 read natively, nothing evaluated); a parameter set
// written back with every key and value percent-encoded reads back to the same set; and the
// dictionary readers answer every parameter.
#include "fuzz/FuzzSupport.h"

#include "platform/foundation/String.h"
#include "sdk/cadrelle/CdJavascriptBridge.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<CdJavascriptBridge::CommandURL> read = CdJavascriptBridge::readCommandURL(text);
    const bool prefixed = text.starts_with("ormma://") || text.starts_with("ormma-x://") ||
                          text.starts_with("mraid://") || text.starts_with("mraid-x://");
    if (read && !prefixed)
        Fuzz::fail("a command read from a text of no command prefix", text);
    if (!read)
        return 0;
    const size_t question = text.find('?');
    if ((question == std::string::npos) != !read->parameters)
        Fuzz::fail("parameters without a \"?\" or none with one", text);
    if (!read->parameters) {
        if (!text.ends_with(read->command))
            Fuzz::fail("a command without parameters that is not the rest of the text", text);
        return 0;
    }
    if (read->command != Foundation::lowercase(read->command))
        Fuzz::fail("a command with parameters that is not lower-cased", read->command);
    std::string rewritten = "mraid://" + read->command + "?";
    for (const auto& [key, value] : *read->parameters) {
        if (!value.isString() || !Foundation::isValidUTF8(key) ||
            !Foundation::isValidUTF8(value.stringValue()))
            Fuzz::fail("a parameter that is no UTF-8 text", key);
        CdJavascriptBridge::floatFromDictionary(read->parameters, key, 0);
        CdJavascriptBridge::boolFromDictionary(read->parameters, key, true);
        CdJavascriptBridge::requiredStringFromDictionary(read->parameters, key, "none");
        if (key.empty() || value.stringValue().empty())
            continue;
        rewritten += Foundation::percentEscape(key, "") + "=" +
                     Foundation::percentEscape(value.stringValue(), "") + "&";
    }
    std::optional<CdJavascriptBridge::CommandURL> again = CdJavascriptBridge::readCommandURL(rewritten);
    if (!again || !again->parameters)
        Fuzz::fail("a rewritten command that does not read", rewritten);
    for (const auto& [key, value] : *read->parameters) {
        if (key.empty() || value.stringValue().empty())
            continue;
        const Foundation::Value* back = again->parameters->find(key);
        if (!back || back->stringValue() != value.stringValue())
            Fuzz::fail("a parameter that does not read back", rewritten);
    }
    return 0;
}
