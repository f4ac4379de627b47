#include "sdk/cadrelle/CdUtils.h"

#include "platform/foundation/String.h"
#include "platform/foundation/URL.h"
#include "platform/network/NetworkReachability.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Screen.h"
#include "sdk/cadrelle/CdHosts.h"

#include <algorithm>

namespace CdUtils {

int iOSVersion()
{
    return Foundation::intValue(UIKit::Device::currentDevice()->systemVersion());
}

double iOSDoubleVersion()
{
    return Foundation::doubleValue(UIKit::Device::currentDevice()->systemVersion());
}

bool iOSVersionIs(std::string_view version)
{
    return UIKit::Device::currentDevice()->systemVersion() == version;
}

bool retinaDisplay()
{
    // Every screen here offers display links.
    return UIKit::Screen::mainScreen()->scale() == 2.0;
}

bool isNumber(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

} // namespace CdUtils

namespace CdNetwork {

int internetConnection()
{
    using Reachability = SystemConfiguration::NetworkReachability;
    std::optional<Foundation::URL> adEndpoint = Foundation::URL::fromString(CdHosts::current().adBase);
    std::shared_ptr<Reachability> target =
        adEndpoint && adEndpoint->host() ? Reachability::createWithName(*adEndpoint->host()) : nullptr;
    Reachability::Flags flags = 0;
    if (!target || !target->getFlags(flags) || !(flags & Reachability::FlagsReachable))
        return NoConnection;
    if (flags & Reachability::FlagsIsWWAN)
        return Cellular;
    flags &=
        ~(Reachability::FlagsReachable | Reachability::FlagsIsLocalAddress | Reachability::FlagsIsDirect);
    if (flags == (Reachability::FlagsTransientConnection | Reachability::FlagsConnectionRequired))
        return NoConnection;
    if ((flags & Reachability::FlagsTransientConnection) || flags == 0)
        return NotCellular;
    return (flags & Reachability::FlagsConnectionRequired) ? NotCellular : NoConnection;
}

} // namespace CdNetwork

namespace AppDimensions {

CoreGraphics::Size sizeInOrientation(UIKit::InterfaceOrientation orientation)
{
    CoreGraphics::Rect bounds = UIKit::Screen::mainScreen()->bounds();
    CoreGraphics::Size size{bounds.width(), bounds.height()};
    if (orientation == UIKit::InterfaceOrientationLandscapeRight ||
        orientation == UIKit::InterfaceOrientationLandscapeLeft)
        std::swap(size.width, size.height);
    auto application = UIKit::Application::sharedApplication();
    if (!application->isStatusBarHidden()) {
        CoreGraphics::Rect bar = application->statusBarFrame();
        size.height -= std::min(bar.width(), bar.height());
    }
    return size;
}

CoreGraphics::Size currentSize()
{
    return sizeInOrientation(UIKit::Application::sharedApplication()->statusBarOrientation());
}

} // namespace AppDimensions
