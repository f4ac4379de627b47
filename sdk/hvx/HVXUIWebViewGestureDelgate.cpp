#include "sdk/hvx/HVXUIWebViewGestureDelgate.h"

#include "sdk/hvx/HVXImpressionTicketGestureRecognizer.h"

bool HVXUIWebViewGestureDelgate::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
    UIKit::GestureRecognizer&, UIKit::GestureRecognizer& other)
{
    return dynamic_cast<HVXImpressionTicketGestureRecognizer*>(&other) == nullptr;
}
