// The full-screen button of a movie's embedded controls: it takes the movie into full screen
// and back out. Code that wants the movie to stay in its view finds it by its class name
// ("MPTransportButton") at tag 512 of the player's view.
#pragma once

#include "platform/uikit/Control.h"

#include <functional>

namespace MediaPlayer {

class TransportButton : public Foundation::Named<TransportButton, "MPTransportButton", UIKit::Control> {
public:
    static constexpr int Tag = 512;

    TransportButton();

    void setHighlighted(bool highlighted) override;
    void drawRect(CoreGraphics::Context& context, const CoreGraphics::Rect& rect) override;
};

} // namespace MediaPlayer
