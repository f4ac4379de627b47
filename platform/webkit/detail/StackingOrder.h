// The order a laid-out page paints in, and the clips: a layer (the root, a positioned box, a
// translucent one) paints its own box, the layers under it with a negative z-index, the boxes
// of its flow, their text and pictures, then the layers above by z-index (ties in document
// order); a translucent layer paints as one group. overflow:hidden clips what a box holds to
// its padding box, within the clips of what holds it. Run once, after the boxes are placed.
#pragma once

#include "platform/webkit/detail/LaidOut.h"

namespace WebKit::detail {

void stackLayers(LaidOut& tree);

} // namespace WebKit::detail
