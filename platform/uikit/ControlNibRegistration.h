// What nibs may say about the controls and the views that show text and images: their classes
// (created by name), their properties under the platform's names, and a control's actions for
// its events by the platform's names ("touchUpInside", "valueChanged", ...). UIKit's
// registerClasses calls it.
//
// Values per control state ("title", "titleColor", "titleShadowColor", "image",
// "backgroundImage" of a button) are one value for the normal state or an object from states to
// values, a state being "normal", "highlighted", "disabled", "selected" or several joined by
// "|":
//     {"class": "UIButton", "frame": [10, 7, 60, 30],
//      "title": {"normal": "Play", "selected": "Pause"}, "image": "PlayButton",
//      "font": {"name": "HelveticaNeue-Bold", "size": 12},
//      "actions": [{"event": "touchUpInside", "target": "File's Owner", "action": "playButtonClicked:"}]}
// A segmented control's "segments" lists titles, or {"image": name} objects, in order.
#pragma once

namespace UIKit {

void registerControlNibClasses();

} // namespace UIKit
