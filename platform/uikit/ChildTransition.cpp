#include "platform/uikit/detail/ChildTransition.h"

#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

#include <utility>

namespace UIKit::detail {

ContainerState containerState(ViewController& container)
{
    if (!container.isViewLoaded())
        return ContainerState::Hidden;
    auto window = container.view()->window();
    if (!window)
        return ContainerState::Hidden;
    bool managed = container.parentViewController() || container.presentingViewController() ||
                   window->rootViewController().get() == &container;
    if (!managed)
        return ContainerState::Shown;
    switch (container.appearance()) {
    case ViewController::Appearance::Appeared:
        return ContainerState::Shown;
    case ViewController::Appearance::Appearing:
        return ContainerState::Appearing;
    default:
        return ContainerState::Hidden;
    }
}

void installChildView(View& area, ViewController& child)
{
    auto view = child.view();
    view->setTransform({});
    view->setFrame(area.bounds());
    view->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    area.addSubview(view);
}

std::shared_ptr<ChildTransition> ChildTransition::start(ViewController& container, View& area,
                                                        std::shared_ptr<ViewController> from,
                                                        std::shared_ptr<ViewController> to, bool animated,
                                                        double duration, std::function<void()> done)
{
    if (to)
        to->view();
    ContainerState state = containerState(container);
    animated = animated && state == ContainerState::Shown;
    if (from && state != ContainerState::Hidden)
        from->beginAppearanceTransition(false, animated);
    if (from && state == ContainerState::Appearing)
        from->endAppearanceTransition();
    if (to && state != ContainerState::Hidden)
        to->beginAppearanceTransition(true, animated);
    if (to)
        installChildView(area, *to);
    auto transition = std::make_shared<ChildTransition>(Key{}, area.self<View>(), std::move(from),
                                                        std::move(to), state, std::move(done));
    if (animated) {
        std::weak_ptr<ChildTransition> weak = transition;
        View::animateWithDuration(duration, nullptr, [weak](bool) {
            if (auto running = weak.lock())
                running->finish();
        });
    } else if (state != ContainerState::Appearing) {
        transition->finish();
    }
    return transition;
}

ChildTransition::ChildTransition(Key, std::shared_ptr<View> area, std::shared_ptr<ViewController> from,
                                 std::shared_ptr<ViewController> to, ContainerState state,
                                 std::function<void()> done)
    : m_area(area), m_from(std::move(from)), m_to(std::move(to)), m_done(std::move(done)), m_state(state)
{
}

void ChildTransition::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    auto keep = shared_from_this();
    if (m_from && m_from != m_to && m_from->isViewLoaded() && m_from->view()->superview() == m_area.lock())
        m_from->view()->removeFromSuperview();
    if (m_from && m_state == ContainerState::Shown)
        m_from->endAppearanceTransition();
    if (m_to && m_state != ContainerState::Hidden)
        m_to->endAppearanceTransition();
    if (m_done)
        m_done();
}

// The container's shown child.

void ShownChild::show(ViewController& container, View& area, std::shared_ptr<ViewController> to,
                      bool animated, double duration, std::function<void()> done)
{
    if (to == m_controller)
        return;
    finish();
    auto from = std::exchange(m_controller, to);
    m_transition = ChildTransition::start(container, area, std::move(from), std::move(to), animated, duration,
                                          std::move(done));
}

void ShownChild::finish()
{
    if (auto transition = std::exchange(m_transition, nullptr))
        transition->finish();
}

void ShownChild::containerBegan(bool isAppearing, bool animated)
{
    if (m_controller)
        m_controller->beginAppearanceTransition(isAppearing, animated);
}

void ShownChild::containerEnded()
{
    finish();
    if (m_controller)
        m_controller->endAppearanceTransition();
}

} // namespace UIKit::detail
