#include "platform/uikit/BarButtonItem.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/View.h"

namespace UIKit {

namespace {

// The titles of the system items that show a word rather than a symbol.
const char* systemTitle(BarButtonSystemItem item)
{
    switch (item) {
    case BarButtonSystemItem::Done:
        return "Done";
    case BarButtonSystemItem::Cancel:
        return "Cancel";
    case BarButtonSystemItem::Edit:
        return "Edit";
    case BarButtonSystemItem::Save:
        return "Save";
    case BarButtonSystemItem::Undo:
        return "Undo";
    case BarButtonSystemItem::Redo:
        return "Redo";
    default:
        return "";
    }
}

} // namespace

BarButtonItem::BarButtonItem(BarButtonSystemItem systemItem, Action action)
    : m_action(std::move(action)), m_systemItem(systemItem),
      m_style(systemItem == BarButtonSystemItem::Done ? BarButtonItemStyle::Done
                                                      : BarButtonItemStyle::Bordered)
{
    setTitle(systemTitle(systemItem));
}

BarButtonItem::BarButtonItem(std::string title, BarButtonItemStyle style, Action action)
    : m_action(std::move(action)), m_style(style)
{
    setTitle(std::move(title));
}

BarButtonItem::BarButtonItem(std::shared_ptr<Image> image, BarButtonItemStyle style, Action action)
    : m_action(std::move(action)), m_style(style)
{
    setImage(std::move(image));
}

BarButtonItem::BarButtonItem(std::shared_ptr<View> customView) : m_customView(std::move(customView)) {}

BarButtonItem::~BarButtonItem() = default;

void BarButtonItem::setStyle(BarButtonItemStyle style)
{
    if (style == m_style)
        return;
    m_style = style;
    changed();
}

void BarButtonItem::setWidth(CoreGraphics::Float width)
{
    if (width == m_width)
        return;
    m_width = width;
    changed();
}

void BarButtonItem::setCustomView(std::shared_ptr<View> view)
{
    Foundation::checkMainThread();
    if (view == m_customView)
        return;
    // The old view leaves the bar with the item's old look.
    if (m_customView)
        m_customView->removeFromSuperview();
    m_customView = std::move(view);
    changed();
}

void BarButtonItem::setTarget(std::weak_ptr<Foundation::Object> target, std::string actionName)
{
    m_action = [target = std::move(target),
                name = std::move(actionName)](const std::shared_ptr<BarButtonItem>& sender) {
        if (auto object = target.lock())
            Runtime::sendAction(*object, name, sender);
    };
}

void BarButtonItem::sendAction()
{
    Foundation::checkMainThread();
    if (!isEnabled() || !m_action)
        return;
    auto action = m_action;
    action(self<BarButtonItem>());
}

} // namespace UIKit
