#include "platform/uikit/NavigationBar.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Window.h"

#include <algorithm>
#include <cmath>

namespace UIKit {

namespace {

using Float = CoreGraphics::Float;

constexpr Float NavigationBarEdgeMargin = 5;
constexpr Float TitleGap = 10;
constexpr Float NavigationTitleFontSize = 20;
constexpr Float NavigationPromptFontSize = 13;

// The size a view in the bar takes: a button's own, a custom view's frame.
View::Size itemSize(View& view)
{
    if (auto button = dynamic_cast<detail::BarButtonView*>(&view))
        return button->sizeThatFits({});
    return view.frame().size;
}

// Centred in the bar's item row, which starts at `rowTop` and is `rowHeight` high.
void placeAt(View& view, Float x, Float rowTop, Float rowHeight)
{
    View::Size size = itemSize(view);
    view.setFrame(
        {std::round(x), rowTop + std::round((rowHeight - size.height) / 2), size.width, size.height});
}

bool hasPrompt(const std::shared_ptr<NavigationItem>& item)
{
    return item && !item->prompt().empty();
}

} // namespace

NavigationBar::NavigationBar() : NavigationBar(Rect{}) {}

NavigationBar::NavigationBar(const Rect& frame) : Named(frame) {}

NavigationBar::~NavigationBar() = default;

// The items.

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool)
{
    Foundation::checkMainThread();
    detail::takeItems(self<NavigationBar>(), m_items, items);
    m_items = std::move(items);
    rebuildItemViews();
}

void NavigationBar::pushNavigationItem(const std::shared_ptr<NavigationItem>& item, bool)
{
    Foundation::checkMainThread();
    if (!item)
        return;
    auto self = this->self<NavigationBar>();
    if (auto delegate = this->delegate(); delegate && !delegate->navigationBarShouldPushItem(self, item))
        return;
    item->setOwner(weakSelf<NavigationBar>());
    m_items.push_back(item);
    rebuildItemViews();
    if (auto delegate = this->delegate())
        delegate->navigationBarDidPushItem(self, item);
}

std::shared_ptr<NavigationItem> NavigationBar::popNavigationItemAnimated(bool)
{
    Foundation::checkMainThread();
    auto top = topItem();
    if (!top)
        return nullptr;
    auto self = this->self<NavigationBar>();
    if (auto delegate = this->delegate(); delegate && !delegate->navigationBarShouldPopItem(self, top))
        return nullptr;
    // The delegate may have changed the stack meanwhile (a navigation controller pops itself).
    if (topItem() != top)
        return nullptr;
    m_items.pop_back();
    if (top->isOwnedBy(this))
        top->setOwner({});
    rebuildItemViews();
    if (auto delegate = this->delegate())
        delegate->navigationBarDidPopItem(self, top);
    return top;
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const
{
    return m_items.empty() ? nullptr : m_items.back();
}

std::shared_ptr<NavigationItem> NavigationBar::backItem() const
{
    return m_items.size() < 2 ? nullptr : m_items[m_items.size() - 2];
}

void NavigationBar::barItemChanged()
{
    rebuildItemViews();
}

std::string NavigationBar::backTitle() const
{
    auto back = backItem();
    if (!back)
        return {};
    if (back->backBarButtonItem() && !back->backBarButtonItem()->title().empty())
        return back->backBarButtonItem()->title();
    return back->title().empty() ? "Back" : back->title();
}

void NavigationBar::rebuildItemViews()
{
    std::vector<std::shared_ptr<View>> previous;
    for (const auto& view : {m_leftView, m_titleView, m_rightView})
        if (view)
            previous.push_back(view);
    auto top = topItem();
    m_leftView = m_titleView = m_rightView = nullptr;
    std::vector<std::shared_ptr<BarButtonItem>> buttons;
    if (top && top->leftBarButtonItem()) {
        buttons.push_back(top->leftBarButtonItem());
        m_leftView = m_buttonViews.viewFor(top->leftBarButtonItem(), m_look, true);
    } else if (top && backItem() && !top->hidesBackButton()) {
        if (!m_backButton) {
            m_backButton = std::make_shared<detail::BarButtonView>();
            std::weak_ptr<NavigationBar> weak = weakSelf<NavigationBar>();
            m_backButton->setTapped([weak] {
                if (auto bar = weak.lock())
                    bar->backButtonTapped();
            });
        }
        m_backButton->showBackButton(backTitle(), m_look);
        m_leftView = m_backButton;
    }
    if (top && top->titleView())
        m_titleView = top->titleView();
    if (top && top->rightBarButtonItem()) {
        buttons.push_back(top->rightBarButtonItem());
        m_rightView = m_buttonViews.viewFor(top->rightBarButtonItem(), m_look, true);
    }
    m_buttonViews.keepOnly(buttons);
    std::vector<std::shared_ptr<View>> views;
    for (const auto& view : {m_leftView, m_titleView, m_rightView})
        if (view)
            views.push_back(view);
    detail::replaceItemViews(*this, previous, views);
    setNeedsLayout();
    setNeedsDisplay();
}

std::optional<View::Rect> NavigationBar::frameOfItem(const std::shared_ptr<BarButtonItem>& item)
{
    auto top = topItem();
    if (!item || !top)
        return std::nullopt;
    // The bar's own frame may wait on its window's pass as much as its items do.
    if (auto window = this->window())
        window->layoutIfPending();
    layoutIfNeeded();
    if (item == top->leftBarButtonItem() && m_leftView)
        return m_leftView->frame();
    if (item == top->rightBarButtonItem() && m_rightView)
        return m_rightView->frame();
    return std::nullopt;
}

void NavigationBar::backButtonTapped()
{
    popNavigationItemAnimated(true);
}

// Looks.

void NavigationBar::setBarStyle(BarStyle style)
{
    m_look.style = style;
    rebuildItemViews();
}

void NavigationBar::setTintColor(std::optional<Color> color)
{
    m_look.tint = color;
    rebuildItemViews();
}

std::shared_ptr<Image> NavigationBar::backgroundImageForBarMetrics(BarMetrics metrics) const
{
    auto it = m_backgroundImages.find(metrics);
    return it == m_backgroundImages.end() ? nullptr : it->second;
}

void NavigationBar::setBackgroundImage(std::shared_ptr<Image> image, BarMetrics metrics)
{
    m_backgroundImages[metrics] = std::move(image);
    setNeedsDisplay();
}

// Layout and drawing.

View::Size NavigationBar::sizeThatFits(Size size) const
{
    return {size.width, Height + (hasPrompt(topItem()) ? PromptHeight : 0)};
}

void NavigationBar::layoutSubviews()
{
    Float width = bounds().width();
    // The prompt takes the top of the bar; the buttons and the title share the rest.
    Float rowTop = hasPrompt(topItem()) ? PromptHeight : 0;
    Float height = std::max<Float>(0, bounds().height() - rowTop);
    Float low = NavigationBarEdgeMargin;
    Float high = width - NavigationBarEdgeMargin;
    if (m_leftView) {
        placeAt(*m_leftView, NavigationBarEdgeMargin, rowTop, height);
        low = m_leftView->frame().maxX();
    }
    if (m_rightView) {
        placeAt(*m_rightView, width - NavigationBarEdgeMargin - itemSize(*m_rightView).width, rowTop, height);
        high = m_rightView->frame().minX();
    }
    low += TitleGap;
    high -= TitleGap;
    auto top = topItem();
    m_titleRect = {};
    Float titleWidth = m_titleView ? m_titleView->frame().width()
                       : top && !top->title().empty()
                           ? detail::barTextSize(top->title(), NavigationTitleFontSize).width
                           : 0;
    if (titleWidth <= 0)
        return;
    // Centred in the bar where the buttons leave room; else as near the centre as they allow.
    Float x = std::round((width - titleWidth) / 2);
    if (x + titleWidth > high)
        x = high - titleWidth;
    x = std::max(x, low);
    if (m_titleView) {
        placeAt(*m_titleView, x, rowTop, height);
        return;
    }
    m_titleRect = {x, rowTop, std::max<Float>(0, std::min(titleWidth, high - x)), height};
}

void NavigationBar::drawRect(CoreGraphics::Context& context, const Rect&)
{
    if (auto image = backgroundImageForBarMetrics(BarMetrics::Default))
        image->drawInRect(bounds());
    else
        detail::drawBarBackground(context, bounds(), m_look, detail::BarEdge::Bottom);
    auto top = topItem();
    if (hasPrompt(top))
        detail::drawBarText(context, top->prompt(), {0, 0, bounds().width(), PromptHeight},
                            NavigationPromptFontSize, Color::whiteColor());
    if (top && !m_titleView && !m_titleRect.isEmpty())
        detail::drawBarText(context, top->title(), m_titleRect, NavigationTitleFontSize, Color::whiteColor());
}

} // namespace UIKit
