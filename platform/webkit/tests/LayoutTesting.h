// What the layout's tests share: a document parsed from markup, and an element's box in a
// layout (a test failure, and a null rectangle, when the element is missing or takes no room).
#pragma once

#include "platform/webkit/Document.h"
#include "platform/webkit/HtmlParser.h"
#include "platform/webkit/Layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

namespace LayoutTesting {

inline std::unique_ptr<WebKit::Document> page(std::string_view html)
{
    auto document = std::make_unique<WebKit::Document>();
    WebKit::HtmlParser::parseDocument(html, *document);
    return document;
}

inline CoreGraphics::Rect frame(const WebKit::Layout& layout, const WebKit::Document& document,
                                const char* id)
{
    const WebKit::Element* element = document.elementById(id);
    if (!element) {
        ADD_FAILURE() << "no element " << id;
        return CoreGraphics::Rect::null();
    }
    auto rect = layout.frameOf(*element);
    EXPECT_TRUE(rect) << id;
    return rect.value_or(CoreGraphics::Rect::null());
}

} // namespace LayoutTesting
