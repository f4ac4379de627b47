#include "sdk/hvx/bridge/detail/HVXUIWebViewGestureDelgate.h"

#include "sdk/hvx/bridge/detail/HVXImpressionTicketGestureRecognizer.h"

bool HVXUIWebViewGestureDelgate::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
    UIKit::GestureRecognizer&, UIKit::GestureRecognizer& other)
{
    return dynamic_cast<HVXImpressionTicketGestureRecognizer*>(&other) == nullptr;
}
