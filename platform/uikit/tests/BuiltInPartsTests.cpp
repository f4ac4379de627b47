#include "platform/uikit/Button.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/uikit/Window.h"

#include "platform/foundation/Exception.h"
#include "platform/runtime/Class.h"

#include "TouchSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace UIKit;
using CoreGraphics::Rect;

namespace {

bool holds(const View& view, const std::shared_ptr<View>& part)
{
    return part && part->superview().get() == &view;
}

// Where each kind keeps its parts, checked on a view just made: nothing asked, nothing laid
// out, in no window.
struct Kind {
    const char* name;
    std::function<std::shared_ptr<View>()> create;
    std::function<bool(View&)> hasParts;
};

std::vector<Kind> kinds()
{
    auto cellParts = [](View& v) {
        auto& cell = dynamic_cast<TableViewCell&>(v);
        return cell.subviews().size() == 1 && holds(cell, cell.contentView());
    };
    auto buttonParts = [](View& v) {
        auto& button = dynamic_cast<Button&>(v);
        return button.subviews().size() == 2 && button.subviews()[0] == button.imageView() &&
               button.subviews()[1] == button.titleLabel();
    };
    auto scrollParts = [](View& v) { return v.gestureRecognizers().size() == 1; };
    return {
        {"cell", [] { return Foundation::Object::create<TableViewCell>(TableViewCellStyle::Default, "Row"); },
         cellParts},
        {"cell by name",
         [] { return std::dynamic_pointer_cast<View>(Runtime::instantiate("UITableViewCell")); }, cellParts},
        {"button", [] { return Button::buttonWithType(ButtonType::RoundedRect); }, buttonParts},
        {"button by name", [] { return std::dynamic_pointer_cast<View>(Runtime::instantiate("UIButton")); },
         buttonParts},
        {"scroll view",
         [] {
             return Foundation::Object::create<ScrollView>(Rect{0, 0, 100, 100});
         },
         scrollParts},
        {"table",
         [] {
             return Foundation::Object::create<TableView>(Rect{0, 0, 100, 100});
         },
         scrollParts},
    };
}

} // namespace

TEST(BuiltInParts, AViewMadeWithCreateHoldsItsPartsFromTheStart)
{
    registerClasses();
    for (const auto& kind : kinds()) {
        auto view = kind.create();
        ASSERT_TRUE(view) << kind.name;
        EXPECT_TRUE(kind.hasParts(*view)) << kind.name;
    }
}

TEST(BuiltInParts, AViewWithPartsMadeWithoutCreateRaisesWhenLaidOutNamingItsClass)
{
    struct Case {
        std::shared_ptr<View> view;
        std::string className;
    };
    const std::vector<Case> cases = {
        {std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Row"), "UITableViewCell"},
        {std::make_shared<Button>(Rect{0, 0, 40, 40}), "UIButton"},
        {std::make_shared<TableView>(Rect{0, 0, 100, 100}), "UITableView"},
    };
    for (const auto& c : cases) {
        auto window = UIKitTesting::shownWindow();
        window->addSubview(c.view);
        try {
            window->layoutIfPending();
            ADD_FAILURE() << c.className << ": nothing raised";
        } catch (const Foundation::Exception& e) {
            EXPECT_EQ(e.name(), Foundation::InternalInconsistencyException);
            EXPECT_EQ(e.reason(),
                      c.className + " was made without Object::create, so its built-in parts are missing");
        }
    }
}
