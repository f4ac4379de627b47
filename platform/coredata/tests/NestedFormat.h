// Format texts nested many levels deep, for the tests of how deep predicates may go.
#pragma once

#include <string>
#include <string_view>

// `open` `levels` times, then `inner`, then `close` as many times: nestedFormat("NOT (", "a == 1",
// ")", 2) is "NOT (NOT (a == 1))".
inline std::string nestedFormat(std::string_view open, std::string_view inner, std::string_view close,
                                size_t levels)
{
    std::string out;
    out.reserve((open.size() + close.size()) * levels + inner.size());
    for (size_t i = 0; i < levels; ++i)
        out += open;
    out += inner;
    for (size_t i = 0; i < levels; ++i)
        out += close;
    return out;
}
