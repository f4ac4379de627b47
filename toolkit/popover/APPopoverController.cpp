#include "toolkit/popover/APPopoverController.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Window.h"
#include "toolkit/popover/APPopoverParentView.h"
#include "toolkit/popover/UIBarButtonItemAPPopover.h"

namespace {

constexpr const char* FadeInAnimation = "FadeIn";
constexpr const char* FadeOutAnimation = "FadeOut";

bool isZero(CoreGraphics::Size size)
{
    return size.width == 0 && size.height == 0;
}

} // namespace

APPopoverController::APPopoverController(std::shared_ptr<UIKit::ViewController> contentViewController)
    : m_contentViewController(std::move(contentViewController))
{
}

APPopoverController::~APPopoverController()
{
    dismissPopoverAnimated(false);
}

void APPopoverController::setContentViewController(std::shared_ptr<UIKit::ViewController> controller)
{
    m_contentViewController = std::move(controller);
    m_popoverContentSize = {};
}

void APPopoverController::setPassthroughViews(std::vector<std::shared_ptr<UIKit::View>> views)
{
    m_passthroughViews = std::move(views);
    if (m_backgroundView)
        m_backgroundView->setPassthroughViews(m_passthroughViews);
}

void APPopoverController::setPopoverBgImage(const std::string& imageName, CoreGraphics::Size imageSize,
                                            float arrowXOffset)
{
    m_containerViewProperties =
        APPopoverContainerViewProperties::improvedContainerViewProperties(imageName, imageSize, arrowXOffset);
}

std::shared_ptr<UIKit::View> APPopoverController::keyView()
{
    auto window = UIKit::Application::sharedApplication()->keyWindow();
    if (!window)
        return nullptr;
    return window->subviews().empty() ? window : window->subviews().front();
}

CoreGraphics::Rect APPopoverController::displayAreaForView(const std::shared_ptr<UIKit::View>& view)
{
    if (!view)
        return {};
    if (auto parent = std::dynamic_pointer_cast<APPopoverParentView>(view))
        return parent->displayAreaForPopover();
    auto keyWindow = UIKit::Application::sharedApplication()->keyWindow();
    return view->convertRectFromView(UIKit::Screen::mainScreen()->applicationFrame(), keyWindow);
}

void APPopoverController::presentPopoverFromRect(const CoreGraphics::Rect& rect,
                                                 const std::shared_ptr<UIKit::View>& view,
                                                 UIKit::PopoverArrowDirection permittedArrowDirections,
                                                 bool animated)
{
    Foundation::checkMainThread();
    dismissPopoverAnimated(false);

    auto content = m_contentViewController;
    auto contentView = content ? content->view() : nullptr;
    if (contentView)
        contentView->setAlpha(1);
    CoreGraphics::Size size = m_popoverContentSize;
    if (isZero(size) && content)
        size = content->contentSizeForViewInPopover();
    CoreGraphics::Rect displayArea = displayAreaForView(view);
    auto properties = m_containerViewProperties.value_or(
        APPopoverContainerViewProperties::defaultContainerViewProperties());

    auto container =
        APPopoverContainerView::create(size, rect, displayArea, permittedArrowDirections, properties);
    m_popoverArrowDirection = container->arrowDirection();

    auto key = keyView();
    auto catcher = std::make_shared<APTouchableView>(key ? key->bounds() : CoreGraphics::Rect{});
    catcher->setContentMode(UIKit::ViewContentMode::ScaleToFill);
    catcher->setAutoresizingMask(m_touchAutoresizingMask);
    catcher->setBackgroundColor(UIKit::Color::clearColor());
    catcher->setOpaque(false);
    catcher->setDelegate(weakSelf<APPopoverController>());
    if (key)
        key->addSubview(catcher);
    m_backgroundView = catcher;

    container->setFrame(view ? catcher->convertRectFromView(container->frame(), view) : CoreGraphics::Rect{});
    catcher->addSubview(container);
    container->setContentView(contentView);
    container->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleLeftMargin |
                                   UIKit::ViewAutoresizingFlexibleRightMargin);
    m_view = container;
    catcher->setPassthroughViews(m_passthroughViews);

    if (content)
        content->viewWillAppear(animated);
    container->becomeFirstResponder();

    if (animated) {
        container->setAlpha(0);
        fade(FadeInAnimation, 1, {});
    } else {
        m_popoverVisible = true;
        if (content)
            content->viewDidAppear(false);
    }
}

void APPopoverController::presentPopoverFromBarButtonItem(
    const std::shared_ptr<UIKit::BarButtonItem>& item, UIKit::PopoverArrowDirection permittedArrowDirections,
    bool animated)
{
    auto key = keyView();
    presentPopoverFromRect(UIBarButtonItemAPPopover::frameInView(item, key), key, permittedArrowDirections,
                           animated);
}

void APPopoverController::repositionPopoverFromRect(const CoreGraphics::Rect& rect,
                                                    const std::shared_ptr<UIKit::View>& view,
                                                    UIKit::PopoverArrowDirection permittedArrowDirections)
{
    Foundation::checkMainThread();
    if (!m_view)
        return;
    m_view->updatePositionWithAnchorRect(rect, displayAreaForView(view), permittedArrowDirections);
    m_popoverArrowDirection = m_view->arrowDirection();
    m_view->setFrame(view && m_backgroundView ? m_backgroundView->convertRectFromView(m_view->frame(), view)
                                              : CoreGraphics::Rect{});
}

void APPopoverController::dismissPopoverAnimated(bool animated, bool userInitiated)
{
    if (!m_view)
        return;
    Foundation::checkMainThread();
    if (m_contentViewController)
        m_contentViewController->viewWillDisappear(animated);
    m_popoverVisible = false;
    m_view->resignFirstResponder();
    if (animated) {
        m_view->setUserInteractionEnabled(false);
        fade(FadeOutAnimation, 0, Foundation::Value(userInitiated));
    } else {
        if (m_contentViewController)
            m_contentViewController->viewDidDisappear(false);
        removeViews();
    }
}

void APPopoverController::fade(const char* animationID, double alpha, Foundation::Value context)
{
    // The end belongs to the container that faded: a popover taken away (or replaced) in the
    // meantime was already dealt with, and a newer one is left alone.
    std::weak_ptr<APPopoverContainerView> container = m_view;
    std::weak_ptr<APPopoverController> weak = weakSelf<APPopoverController>();
    UIKit::View::beginAnimations(animationID, std::move(context));
    UIKit::View::setAnimationDuration(FadeDuration);
    UIKit::View::setAnimationDelegate(weak);
    UIKit::View::setAnimationDidStopSelector(
        [weak, container](const std::string& id, bool, const Foundation::Value& carried) {
            auto controller = weak.lock();
            auto faded = container.lock();
            if (controller && faded)
                controller->animationDidStop(id, carried, faded);
        });
    m_view->setAlpha(alpha);
    UIKit::View::commitAnimations();
}

void APPopoverController::animationDidStop(const std::string& animationID, const Foundation::Value& context,
                                           const std::shared_ptr<APPopoverContainerView>& container)
{
    if (container != m_view)
        return;
    if (animationID == FadeInAnimation) {
        m_view->setUserInteractionEnabled(true);
        m_popoverVisible = true;
        if (m_contentViewController)
            m_contentViewController->viewDidAppear(true);
        return;
    }
    m_popoverVisible = false;
    if (m_contentViewController)
        m_contentViewController->viewDidDisappear(true);
    removeViews();
    if (context.boolValue())
        if (auto delegate = this->delegate())
            delegate->popoverControllerDidDismissPopover(self<APPopoverController>());
}

void APPopoverController::removeViews()
{
    if (m_view)
        m_view->removeFromSuperview();
    m_view = nullptr;
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = nullptr;
}

void APPopoverController::viewWasTouched(const std::shared_ptr<APTouchableView>& view)
{
    if (!m_popoverVisible)
        return;
    auto delegate = this->delegate();
    if (!delegate || delegate->popoverControllerShouldDismissPopover(self<APPopoverController>()))
        dismissPopoverAnimated(true, true);
}
