// Small helpers the whole kit uses: the system version, the screen and a number test
// (CdUtils); the connection kind (CdNetwork); the usable screen size (AppDimensions).
#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/uikit/Application.h"

#include <string_view>

namespace CdUtils {
// The system's major version (the number before the first point of its version text).
int iOSVersion();
// The version text read as a number (6.1.3 gives 6.1).
double iOSDoubleVersion();
bool iOSVersionIs(std::string_view version);
// The main screen offers display links and its scale is exactly 2.
bool retinaDisplay();
// Every character a digit or a point (so "1.2.3" passes); an empty text counts as a number.
bool isNumber(std::string_view text);
} // namespace CdUtils

namespace CdNetwork {
enum ConnectionKind : int { NoConnection = 0, NotCellular = 1, Cellular = 2 };
// internetConnection: the reachability of the ad endpoint's host.
int internetConnection();
} // namespace CdNetwork

namespace AppDimensions {
// sizeInOrientation: the screen in that orientation less the status bar's height when shown.
CoreGraphics::Size sizeInOrientation(UIKit::InterfaceOrientation orientation);
CoreGraphics::Size currentSize();
} // namespace AppDimensions
