// How a container (navigation or tab bar controller) changes the child it shows: the new
// child's view (loaded first) goes into the container's area, filling it, and the old one
// leaves it, with the appearance calls the container's own state asks for:
//   - shown (its view in a window, and it appeared or no one manages its appearance, as when
//     its view was added by hand to another controller's view): old viewWillDisappear, new
//     viewWillAppear, then, when the transition ends (on the clock after `duration` when
//     animated, at once otherwise), old viewDidDisappear, new viewDidAppear;
//   - appearing itself: the old child disappears at once and the new one begins to appear; the
//     transition ends with the container's own appearance (its viewDidAppear first);
//   - not shown: no calls, and the transition ends at once.
// `done` runs when the transition ends; finish() ends it at once.
//
// ShownChild is what a container keeps of it: the child it shows and the transition under
// way. The container's appearance hooks call finish(), then (appearing) show the child it
// should, then containerBegan; and containerEnded from the ended hook.
#pragma once

#include <functional>
#include <memory>

namespace UIKit {
class View;
class ViewController;
} // namespace UIKit

namespace UIKit::detail {

enum class ContainerState { Hidden, Appearing, Shown };
ContainerState containerState(ViewController& container);

// Gives the child's view the area's bounds and puts it on top of the area.
void installChildView(View& area, ViewController& child);

class ChildTransition : public std::enable_shared_from_this<ChildTransition> {
    struct Key {};

public:
    static std::shared_ptr<ChildTransition> start(ViewController& container, View& area,
                                                  std::shared_ptr<ViewController> from,
                                                  std::shared_ptr<ViewController> to, bool animated,
                                                  double duration, std::function<void()> done = {});
    ChildTransition(Key, std::shared_ptr<View> area, std::shared_ptr<ViewController> from,
                    std::shared_ptr<ViewController> to, ContainerState state, std::function<void()> done);

    void finish();
    bool isFinished() const { return m_finished; }

private:
    std::weak_ptr<View> m_area;
    std::shared_ptr<ViewController> m_from;
    std::shared_ptr<ViewController> m_to;
    std::function<void()> m_done;
    ContainerState m_state;
    bool m_finished = false;
};

class ShownChild {
public:
    const std::shared_ptr<ViewController>& controller() const { return m_controller; }
    // Shows `to` in place of the child shown now (nothing when it is the same).
    void show(ViewController& container, View& area, std::shared_ptr<ViewController> to, bool animated,
              double duration, std::function<void()> done = {});
    // Ends the transition under way at once.
    void finish();
    // The container's own appearance transition, passed on to the shown child.
    void containerBegan(bool isAppearing, bool animated);
    void containerEnded();

private:
    std::shared_ptr<ViewController> m_controller;
    std::shared_ptr<ChildTransition> m_transition;
};

} // namespace UIKit::detail
