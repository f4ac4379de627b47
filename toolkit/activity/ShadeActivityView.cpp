#include "toolkit/activity/ShadeActivityView.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/StringDrawing.h"

#include <cmath>

namespace {

std::weak_ptr<ShadeActivityView>& currentOverlay()
{
    static Foundation::NoDestructor<std::weak_ptr<ShadeActivityView>> s_current;
    return *s_current;
}

} // namespace

// The current overlay is held weakly: one that goes away while current leaves none behind.
ShadeActivityView::~ShadeActivityView() = default;

std::shared_ptr<ShadeActivityView> ShadeActivityView::currentActivityView()
{
    return currentOverlay().lock();
}

void ShadeActivityView::setCurrentActivityView(const std::shared_ptr<ShadeActivityView>& view)
{
    currentOverlay() = view;
}

void ShadeActivityView::removeView()
{
    Foundation::checkMainThread();
    auto current = currentActivityView();
    if (!current)
        return;
    if (current->showNetworkActivityIndicator())
        UIKit::Application::sharedApplication()->setNetworkActivityIndicatorVisible(false);
    current->removeFromSuperview();
    currentOverlay().reset();
}

void ShadeActivityView::setShowNetworkActivityIndicator(bool show)
{
    m_showNetworkActivityIndicator = show;
    UIKit::Application::sharedApplication()->setNetworkActivityIndicatorVisible(show);
}

void ShadeActivityView::initForView(const std::shared_ptr<UIKit::View>& view, std::string label,
                                    unsigned width, bool withIndicator)
{
    Foundation::checkMainThread();
    m_originalView = view;
    std::shared_ptr<UIKit::View> target = viewForView(view);
    setupBackground();
    m_labelWidth = width;
    m_borderView = makeBorderView();
    if (withIndicator)
        m_activityIndicator = makeActivityIndicator();
    m_activityLabel = makeActivityLabelWithText(std::move(label));
    if (target)
        target->addSubview(self<ShadeActivityView>());
    addSubview(m_borderView);
    if (m_activityIndicator)
        m_borderView->addSubview(m_activityIndicator);
    m_borderView->addSubview(m_activityLabel);
    setNeedsLayout();
    animateShow();
}

std::shared_ptr<UIKit::View> ShadeActivityView::viewForView(const std::shared_ptr<UIKit::View>& view)
{
    return view;
}

CoreGraphics::Rect ShadeActivityView::enclosingFrame() const
{
    auto parent = superview();
    return parent ? parent->bounds() : Rect{};
}

void ShadeActivityView::setupBackground()
{
    setOpaque(false);
    setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth | UIKit::ViewAutoresizingFlexibleHeight);
}

std::shared_ptr<UIKit::View> ShadeActivityView::makeBorderView()
{
    auto box = std::make_shared<UIKit::View>(Rect{});
    box->setOpaque(false);
    box->setAutoresizingMask(
        UIKit::ViewAutoresizingFlexibleLeftMargin | UIKit::ViewAutoresizingFlexibleRightMargin |
        UIKit::ViewAutoresizingFlexibleTopMargin | UIKit::ViewAutoresizingFlexibleBottomMargin);
    return box;
}

std::shared_ptr<UIKit::ActivityIndicatorView> ShadeActivityView::makeActivityIndicator()
{
    auto spinner = std::make_shared<UIKit::ActivityIndicatorView>(UIKit::ActivityIndicatorViewStyle::Gray);
    spinner->startAnimating();
    return spinner;
}

std::shared_ptr<UIKit::Label> ShadeActivityView::makeActivityLabelWithText(std::string text)
{
    auto label = std::make_shared<UIKit::Label>(Rect{});
    label->setFont(UIKit::Font::systemFontOfSize(UIKit::Font::systemFontSize()));
    label->setTextAlignment(UIKit::TextAlignment::Left);
    label->setTextColor(UIKit::Color::blackColor());
    label->setBackgroundColor(UIKit::Color::clearColor());
    label->setShadowColor(UIKit::Color::whiteColor());
    label->setShadowOffset({0, 1});
    label->setText(std::move(text));
    return label;
}

CoreGraphics::Size ShadeActivityView::indicatorSize() const
{
    return m_activityIndicator ? m_activityIndicator->frame().size : Size{};
}

void ShadeActivityView::layoutSubviews()
{
    setFrame(enclosingFrame());
    if (!m_borderView->transform().isIdentity())
        return;
    Size text = UIKit::sizeWithFont(m_activityLabel->text(),
                                    *UIKit::Font::systemFontOfSize(UIKit::Font::systemFontSize()));
    if (m_labelWidth > 10)
        text.width = m_labelWidth;
    m_activityLabel->setFrame({m_activityLabel->frame().origin, text});

    const Size spinner = indicatorSize();
    const Size overlay = bounds().size;
    const CoreGraphics::Float boxWidth = spinner.width + text.width + 25;
    const CoreGraphics::Float boxHeight = spinner.height + 10;
    m_borderView->setFrame({std::floor((overlay.width - boxWidth) / 2),
                            std::floor((overlay.height - boxHeight - 20) / 2), boxWidth, boxHeight});
    if (m_activityIndicator)
        m_activityIndicator->setFrame({10, (boxHeight - spinner.height) / 2, spinner.width, spinner.height});
    m_activityLabel->setFrame(
        {boxWidth - text.width - 10, std::floor((boxHeight - text.height) / 2), text.width, text.height});
}
