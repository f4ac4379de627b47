// The order a laid-out page paints in, and the clips: a layer (the root, a positioned box, a
// translucent or transformed one) paints its own box, the layers under it with a negative
// z-index, the boxes of its flow, their text and pictures, then the layers above by z-index (ties
// in document order); a translucent or transformed layer paints as one group. overflow:hidden
// clips what a box holds to its padding box, within the clips of what holds it (a clip of the
// space outside a transformed box holds what is inside it by clipping the transformed box). Run
// once, after the boxes are placed and the transforms' spaces known.
#pragma once

#include "platform/webkit/detail/LaidOut.h"

namespace WebKit::detail {

void stackLayers(LaidOut& tree);

} // namespace WebKit::detail
