#include "sdk/zorvelads/ZorvelAdAlignment.h"

#include <algorithm>

const std::vector<std::string>& ZorvelAdAlignment::adAlignmentArrayInstance()
{
    static const std::vector<std::string> names = {"t", "m", "b", "l", "c", "r", "unknown"};
    return names;
}

std::string ZorvelAdAlignment::adAlignmentEnumToString(int32_t alignment)
{
    const std::vector<std::string>& names = adAlignmentArrayInstance();
    return alignment >= 0 && size_t(alignment) < names.size() ? names[size_t(alignment)] : names.back();
}

int32_t ZorvelAdAlignment::adAlignmentStringToEnum(const std::optional<std::string>& letter)
{
    if (!letter)
        return Unknown;
    const std::vector<std::string>& names = adAlignmentArrayInstance();
    auto found = std::find(names.begin(), names.end(), *letter);
    return found == names.end() ? Unknown : int32_t(found - names.begin());
}

CoreGraphics::Rect ZorvelAdAlignment::getBoundsForAdVertical(const std::optional<std::string>& vertical,
                                                             const std::optional<std::string>& horizontal,
                                                             const CoreGraphics::Rect& adFrame,
                                                             const CoreGraphics::Rect& viewContainerFrame)
{
    return getBoundsForAdTypeVertical(adAlignmentStringToEnum(vertical), adAlignmentStringToEnum(horizontal),
                                      adFrame, viewContainerFrame);
}

CoreGraphics::Rect ZorvelAdAlignment::getBoundsForAdTypeVertical(int32_t vertical, int32_t horizontal,
                                                                 const CoreGraphics::Rect& adFrame,
                                                                 const CoreGraphics::Rect& viewContainerFrame)
{
    const double width = viewContainerFrame.size.width;
    const double height = viewContainerFrame.size.height;
    const double w = adFrame.size.width;
    const double h = adFrame.size.height;
    const double x = horizontal == Left ? 0 : horizontal == Right ? width - w : (width - w) * 0.5;
    const double y = vertical == Top ? 0 : vertical == Bottom ? height - h : (height - h) * 0.5;
    return CoreGraphics::Rect(x, y, w, h);
}
