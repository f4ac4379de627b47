// Blocks in flow: stacking, margins and nesting.
#include "platform/webkit/tests/DeepTrees.h"
#include "platform/webkit/tests/LayoutTesting.h"
#include "testing/MemoryPeak.h"

#include <gtest/gtest.h>

using namespace WebKit;
using CoreGraphics::Rect;
using LayoutTesting::frame;
using LayoutTesting::page;

TEST(BlockFlow, DeepAndLongPagesLayOutWithoutRecursingPerLevel)
{
    auto document =
        page("<div id=top></div>" + std::string(100'000, 'x') + " " + std::string(20'000, '<') + "<p>end");
    auto chain = Testing::nestedChain(*document, document->createTextNode("leaf"), 100'000, {"b", "div"});
    document->elementById("top")->appendChild(chain);
    // Each level of inline nesting must not hold a whole computed style of its own while its
    // children are laid out: 100 000 of them would take hundreds of megabytes.
    Testing::MemoryPeak peak;
    Layout layout(*document, {320, 480});
    if (peak.available()) {
        EXPECT_LT(peak.growthMb(), 60 + Testing::MemoryPeak::allocatorAllowanceMb());
    }
    auto leaf = layout.frameOf(static_cast<Element&>(*chain));
    ASSERT_TRUE(leaf);
    EXPECT_GT(leaf->height(), 0);
    EXPECT_GT(layout.contentSize().height, 100);
}
