// Recognises one finger drawn across an ad right, left, right and left again: each of the first
// three strokes at least 15 points long, no single move step rising or falling more than 5
// points, the last stroke of any length, completed when the finger lifts. An ad web view
// carries one and opens its creative-information dialog when it is recognised.
//
// gestureState counts the strokes reached (0 none, 1 first rightward, 2 leftward, 3 second
// rightward, 4 final leftward); distanceMoved is the horizontal length of the current stroke
// in whole points (each step's sum is cut to a whole number, so half-point steps never add up).
//
//     auto zigzag = std::make_shared<HVXImpressionTicketGestureRecognizer>();
//     zigzag->addTarget(webView, [](auto&, auto&) { ... });
//     webView->addGestureRecognizer(zigzag);
//
// Main-thread object.
#pragma once

#include "platform/uikit/GestureRecognizer.h"

#include <cstdint>

class HVXImpressionTicketGestureRecognizer
    : public Foundation::Named<HVXImpressionTicketGestureRecognizer, "HVXImpressionTicketGestureRecognizer",
                               UIKit::GestureRecognizer> {
public:
    static constexpr uint32_t MinimumStroke = 15;
    static constexpr double MaximumRise = 5;

    HVXImpressionTicketGestureRecognizer() = default;

    int32_t gestureState() const { return m_gestureState; }
    void setGestureState(int32_t state) { m_gestureState = state; }
    uint32_t distanceMoved() const { return m_distanceMoved; }
    void setDistanceMoved(uint32_t distance) { m_distanceMoved = distance; }

    void reset() override;
    void touchesBegan(const UIKit::TouchSet& touches, const UIKit::Event* event) override;
    void touchesMoved(const UIKit::TouchSet& touches, const UIKit::Event* event) override;
    void touchesEnded(const UIKit::TouchSet& touches, const UIKit::Event* event) override;
    void touchesCancelled(const UIKit::TouchSet& touches, const UIKit::Event* event) override;

private:
    void fail();

    int32_t m_gestureState = 0;
    uint32_t m_distanceMoved = 0;
};
