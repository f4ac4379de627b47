#include "sdk/drovane/DVNonARCMethods.h"

#include "platform/foundation/String.h"
#include "platform/uikit/Device.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> versionPieces(std::string_view version)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t dot = version.find('.', start);
        pieces.emplace_back(version.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos)
            return pieces;
        start = dot + 1;
    }
}

} // namespace

int32_t DVNonARCMethods::majorVersionOf(std::string_view version)
{
    auto pieces = versionPieces(version);
    return pieces.size() < 2 ? 0 : Foundation::intValue(pieces[0]);
}

int32_t DVNonARCMethods::minorVersionOf(std::string_view version)
{
    auto pieces = versionPieces(version);
    return pieces.size() < 2 ? 0 : Foundation::intValue(pieces[1]);
}

int32_t DVNonARCMethods::OSMajorVersion()
{
    return majorVersionOf(UIKit::Device::currentDevice()->systemVersion());
}

int32_t DVNonARCMethods::OSMinorVersion()
{
    return minorVersionOf(UIKit::Device::currentDevice()->systemVersion());
}
