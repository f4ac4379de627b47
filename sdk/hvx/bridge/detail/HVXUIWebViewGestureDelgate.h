// The zigzag recogniser's delegate: it lets the zigzag watch every touch and run alongside the
// web view's own recognisers, so the ad keeps working while the gesture is tracked; two zigzag
// recognisers never recognise together.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/uikit/GestureRecognizer.h"

class HVXUIWebViewGestureDelgate
    : public Foundation::Named<HVXUIWebViewGestureDelgate, "HVXUIWebViewGestureDelgate">,
      public UIKit::GestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldBegin(UIKit::GestureRecognizer&) override { return true; }
    bool gestureRecognizerShouldReceiveTouch(UIKit::GestureRecognizer&, const UIKit::Touch&) override
    {
        return true;
    }
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
        UIKit::GestureRecognizer& recognizer, UIKit::GestureRecognizer& other) override;
};
