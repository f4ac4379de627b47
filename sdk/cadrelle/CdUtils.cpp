#include "sdk/cadrelle/CdUtils.h"

namespace CdUtils {
int iOSVersion()
{
    return 0;
}
double iOSDoubleVersion()
{
    return 0;
}
bool iOSVersionIs(std::string_view version)
{
    return false;
}
bool retinaDisplay()
{
    return false;
}
bool isNumber(std::string_view text)
{
    return true;
}
} // namespace CdUtils

namespace CdNetwork {
int internetConnection()
{
    return NotCellular;
}
} // namespace CdNetwork

namespace AppDimensions {
CoreGraphics::Size sizeInOrientation(UIKit::InterfaceOrientation orientation)
{
    return {};
}
CoreGraphics::Size currentSize()
{
    return {};
}
} // namespace AppDimensions
