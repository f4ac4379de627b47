// An observer of single taps on the view a TapDetectingWindow watches: it hears each tap's
// point in that view as two texts, x and y formatted with "%f".
#pragma once

#include <string>
#include <vector>

class TapDetectingWindowDelegate {
public:
    virtual ~TapDetectingWindowDelegate() = default;
    virtual void userDidTapView(const std::vector<std::string>& point) = 0;
};
