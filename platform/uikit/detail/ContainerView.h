// The view of a navigation or tab bar controller: it holds the area the shown child's view
// goes into and the controller's bar, and hands its layout to the controller, which places
// the bar and the area and installs the child its stack or selection names.
#pragma once

#include "platform/uikit/View.h"

#include <functional>

namespace UIKit::detail {

class ContainerView : public Foundation::Named<ContainerView, "UILayoutContainerView", View> {
public:
    ContainerView(const Rect& frame, std::function<void()> layout) : Named(frame), m_layout(std::move(layout))
    {
    }

    void layoutSubviews() override
    {
        if (m_layout)
            m_layout();
    }

private:
    std::function<void()> m_layout;
};

// The area a container shows its child in.
class TransitionView : public Foundation::Named<TransitionView, "UITransitionView", View> {
public:
    using Named::Named;
};

} // namespace UIKit::detail
