// Frame setters of the general toolbox on views and its table header maker (the category Velk
// of views). Nothing in the application calls them; they keep the toolbox whole.
//
//     UIViewVelk::positionBelowView(*footer, table);
//     table->setTableHeaderView(UIViewVelk::sharedHeaderViewForBackground(background, "Сезон 1"));
#pragma once

#include "platform/uikit/Image.h"
#include "platform/uikit/View.h"

#include <memory>
#include <optional>
#include <string_view>

class UIViewVelk {
public:
    // Each changes what it names and keeps the rest of the frame.
    static void setFrameOrigin(UIKit::View& view, CoreGraphics::Point origin);
    static void setFrameTop(UIKit::View& view, float top);
    static void setFrameLeft(UIKit::View& view, float left);
    static void setFrameSize(UIKit::View& view, CoreGraphics::Size size);
    // Puts the view's top on the other view's bottom edge, with no gap; x and size kept. No
    // other view reads as a zero frame: y becomes 0.
    static void positionBelowView(UIKit::View& view, const std::shared_ptr<UIKit::View>& other);

    // A plain 320 x 23 header: the image at its own size at the origin, and over it the text
    // in a clear label 10 points in, 300 wide, left-aligned, "Baskerville" 18 in RGB 176, 206,
    // 209. Nothing for no text or an empty one.
    static std::shared_ptr<UIKit::View>
    sharedHeaderViewForBackground(std::shared_ptr<UIKit::Image> background,
                                  std::optional<std::string_view> text);
};
