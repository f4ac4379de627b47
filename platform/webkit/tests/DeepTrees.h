// Trees deeper than the thread's stack, as only script builds them: `leaf` inside `levels`
// nested elements whose tags take turns from `tags`. Built from the inside out, so each
// insertion is a constant step.
#pragma once

#include "platform/webkit/Document.h"

#include <initializer_list>
#include <string_view>
#include <vector>

namespace Testing {

inline std::shared_ptr<WebKit::Node> nestedChain(WebKit::Document& document,
                                                 std::shared_ptr<WebKit::Node> leaf, int levels,
                                                 std::initializer_list<std::string_view> tags = {"div"})
{
    std::vector<std::string_view> names(tags);
    for (int i = 0; i < levels; ++i) {
        auto parent = document.createElement(names[size_t(i) % names.size()]);
        parent->appendChild(std::move(leaf));
        leaf = parent;
    }
    return leaf;
}

} // namespace Testing
