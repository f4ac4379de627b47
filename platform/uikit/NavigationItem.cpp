#include "platform/uikit/NavigationItem.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/View.h"

namespace UIKit {

NavigationItem::NavigationItem(std::string title) : m_title(std::move(title)) {}

NavigationItem::~NavigationItem() = default;

void NavigationItem::adopt(const std::shared_ptr<BarButtonItem>& item)
{
    if (item)
        item->setOwner(weakSelf<NavigationItem>());
}

void NavigationItem::setTitle(std::string title)
{
    if (title == m_title)
        return;
    m_title = std::move(title);
    changed();
}

void NavigationItem::setPrompt(std::string prompt)
{
    if (prompt == m_prompt)
        return;
    m_prompt = std::move(prompt);
    changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view)
{
    Foundation::checkMainThread();
    if (view == m_titleView)
        return;
    if (m_titleView)
        m_titleView->removeFromSuperview();
    m_titleView = std::move(view);
    changed();
}

void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item)
{
    adopt(item);
    m_backBarButtonItem = std::move(item);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides, bool)
{
    if (hides == m_hidesBackButton)
        return;
    m_hidesBackButton = hides;
    changed();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool)
{
    Foundation::checkMainThread();
    if (item == m_leftBarButtonItem)
        return;
    adopt(item);
    m_leftBarButtonItem = std::move(item);
    changed();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool)
{
    Foundation::checkMainThread();
    if (item == m_rightBarButtonItem)
        return;
    adopt(item);
    m_rightBarButtonItem = std::move(item);
    changed();
}

} // namespace UIKit
