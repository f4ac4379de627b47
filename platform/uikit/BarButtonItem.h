// A button on a toolbar or a navigation bar (UIBarButtonItem): a title or an image in a style
// (plain, bordered, done), one of the system's items (Done, Cancel, the action and refresh
// symbols, ...), the fixed and flexible spaces that push the other items apart, or any view
// of the caller's (custom view), which the bar places as it is. A tap on an enabled item runs
// its action, with the item as sender.
//
// The action is a function, or a target's action bound by name through the run time's action
// table (what a nib or a selector names):
//     auto done = std::make_shared<UIKit::BarButtonItem>(UIKit::BarButtonSystemItem::Done,
//                                                       [weak](const auto& sender) { ... });
//     item->setTarget(controller, "relinquishScreen");
//
// Items are main-thread objects.
#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/uikit/BarItem.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace UIKit {

class View;

enum class BarButtonItemStyle : int { Plain = 0, Bordered = 1, Done = 2 };

enum class BarButtonSystemItem : int {
    Done = 0,
    Cancel = 1,
    Edit = 2,
    Save = 3,
    Add = 4,
    FlexibleSpace = 5,
    FixedSpace = 6,
    Compose = 7,
    Reply = 8,
    Action = 9,
    Organize = 10,
    Bookmarks = 11,
    Search = 12,
    Refresh = 13,
    Stop = 14,
    Camera = 15,
    Trash = 16,
    Play = 17,
    Pause = 18,
    Rewind = 19,
    FastForward = 20,
    Undo = 21,
    Redo = 22,
    PageCurl = 23,
};

class BarButtonItem : public Foundation::Named<BarButtonItem, "UIBarButtonItem", BarItem> {
public:
    using Action = std::function<void(const std::shared_ptr<BarButtonItem>& sender)>;

    BarButtonItem() = default;
    // initWithBarButtonSystemItem:target:action:. The titled system items take the title the
    // platform shows ("Done", "Cancel", ...); Done is in the done style, the others bordered.
    explicit BarButtonItem(BarButtonSystemItem systemItem, Action action = {});
    BarButtonItem(std::string title, BarButtonItemStyle style, Action action = {});
    BarButtonItem(std::shared_ptr<Image> image, BarButtonItemStyle style, Action action = {});
    explicit BarButtonItem(std::shared_ptr<View> customView);
    ~BarButtonItem() override;

    BarButtonItemStyle style() const { return m_style; }
    void setStyle(BarButtonItemStyle style);
    // 0: as wide as its content (a fixed space of width 0 is no space).
    CoreGraphics::Float width() const { return m_width; }
    void setWidth(CoreGraphics::Float width);
    const std::shared_ptr<View>& customView() const { return m_customView; }
    void setCustomView(std::shared_ptr<View> view);
    // Nothing for an item not made as a system item.
    std::optional<BarButtonSystemItem> systemItem() const { return m_systemItem; }
    bool isFlexibleSpace() const { return m_systemItem == BarButtonSystemItem::FlexibleSpace; }
    bool isFixedSpace() const { return m_systemItem == BarButtonSystemItem::FixedSpace; }
    bool isSpace() const { return isFlexibleSpace() || isFixedSpace(); }

    void setAction(Action action) { m_action = std::move(action); }
    // The target's action of that name (Runtime::registerAction), sent while the target lives.
    void setTarget(std::weak_ptr<Foundation::Object> target, std::string actionName);
    // What a tap does: runs the action when the item is enabled.
    void sendAction();

private:
    Action m_action;
    std::shared_ptr<View> m_customView;
    std::optional<BarButtonSystemItem> m_systemItem;
    BarButtonItemStyle m_style = BarButtonItemStyle::Plain;
    CoreGraphics::Float m_width = 0;
};

} // namespace UIKit
