// A tag no view of the window has yet, drawn at random below 25000: the ad view takes one at
// creation, and an expansion gives one to the web view's superview so the collapse finds it.
#pragma once

#include "platform/uikit/Window.h"

#include <memory>
#include <random>

namespace ZorvelAdTags {

inline int unusedTag(const std::shared_ptr<UIKit::Window>& window)
{
    thread_local std::mt19937 generator{std::random_device{}()};
    int tag = int(generator() % 25000);
    while (window && window->viewWithTag(tag))
        tag = int(generator() % 25000);
    return tag;
}

} // namespace ZorvelAdTags
