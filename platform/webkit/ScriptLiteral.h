// Text put into script as a string literal: scriptLiteral("it's") is the eight characters
// "it\x27s" (quotes included), which script reads back as the same text wherever an expression may stand
// (inside another script's source, inside a <script> element of a page, in a javascript: address after
// percent-escaping). See Page.h for when to use it.
//
//     web->evaluateScript("bridge.fire(" + WebKit::scriptLiteral(message) + ")");
#pragma once

#include <string>
#include <string_view>

namespace WebKit {

// `text` (UTF-8) as a double-quoted script string literal. Escaped: the backslash, both quotes,
// every control character (U+0000 to U+001F and U+007F), the line and paragraph separators
// U+2028 and U+2029 (line breaks to older engines), and "<" (so "</script" or "<!--" never ends
// or bends the element the literal stands in). Other characters stay as they are; a byte
// sequence that is not UTF-8 becomes U+FFFD.
std::string scriptLiteral(std::string_view text);

} // namespace WebKit
