// What the HTML rules say about elements by their (lower-case) tag, where the parser's
// guard, the serialiser and the layout need the same answer.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace WebKit::detail {

inline bool isTagOneOf(std::string_view tag, std::initializer_list<std::string_view> tags)
{
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// Elements that never hold content and have no end tag.
inline bool isVoidElement(std::string_view tag)
{
    return isTagOneOf(tag, {"area",     "base", "basefont", "bgsound", "br",    "col",    "embed",
                            "frame",    "hr",   "image",    "img",     "input", "keygen", "link",
                            "menuitem", "meta", "param",    "source",  "track", "wbr"});
}

// Elements whose text is written as it is, never as entities (the parser reads their content
// as text up to their end tag and decodes no entities in it).
inline bool holdsUnescapedText(std::string_view tag)
{
    return isTagOneOf(tag, {"iframe", "noembed", "noframes", "plaintext", "script", "style", "xmp"});
}

} // namespace WebKit::detail
