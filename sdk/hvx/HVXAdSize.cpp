#include "sdk/hvx/HVXAdSize.h"

#include "platform/foundation/Format.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Screen.h"

#include <array>
#include <utility>

namespace {

bool sameRecord(const HVXAdSize& a, const HVXAdSize& b)
{
    return a.size.width == b.size.width && a.size.height == b.size.height && a.flags == b.flags;
}

// HVXAdSizeFromCGSize matches these, in this order.
constexpr std::array<const HVXAdSize*, 6> ConversionTable{&kHVXAdSizeInvalid,         &kHVXAdSizeBanner,
                                                          &kHVXAdSizeMediumRectangle, &kHVXAdSizeFullBanner,
                                                          &kHVXAdSizeLeaderboard,     &kHVXAdSizeSkyscraper};

constexpr std::array<const HVXAdSize*, 5> StandardSizes{&kHVXAdSizeBanner, &kHVXAdSizeMediumRectangle,
                                                        &kHVXAdSizeFullBanner, &kHVXAdSizeLeaderboard,
                                                        &kHVXAdSizeSkyscraper};

// stringFromHVXAdSize names the first of these that matches.
constexpr std::array<std::pair<const HVXAdSize*, const char*>, 10> NameTable{{
    {&kHVXAdSizeBanner, "kHVXAdSizeBanner"},
    {&kHVXAdSizeMediumRectangle, "kHVXAdSizeMediumRectangle"},
    {&kHVXAdSizeFullBanner, "kHVXAdSizeFullBanner"},
    {&kHVXAdSizeLeaderboard, "kHVXAdSizeLeaderboard"},
    {&kHVXAdSizeSkyscraper, "kHVXAdSizeSkyscraper"},
    {&kHVXAdSizeSmartBannerSkinnyPortrait, "kHVXAdSizeSmartBannerSkinnyPortrait"},
    {&kHVXAdSizeSmartBannerSkinnyLandscape, "kHVXAdSizeSmartBannerSkinnyLandscape"},
    {&kHVXAdSizeSmartBannerPortrait, "kHVXAdSizeSmartBannerPortrait"},
    {&kHVXAdSizeSmartBannerLandscape, "kHVXAdSizeSmartBannerLandscape"},
    {&kHVXAdSizeInvalid, "kHVXAdSizeInvalid"},
}};

} // namespace

HVXAdSize HVXAdSizeFromCGSize(CGSize size)
{
    for (const HVXAdSize* entry : ConversionTable)
        if (entry->size.width == size.width && entry->size.height == size.height)
            return *entry;
    return {size, HVXAdSizeFlagCustom};
}

CGSize CGSizeFromHVXAdSize(HVXAdSize adSize)
{
    if (HVXAdSizeIsStandard(adSize))
        return adSize.size;
    if (adSize.flags & HVXAdSizeFlagFullWidth) {
        int idiom = int(UIKit::Device::currentDevice()->userInterfaceIdiom());
        auto screen = UIKit::Screen::mainScreen();
        CoreGraphics::Rect bounds = screen ? screen->bounds() : CoreGraphics::Rect();
        CGSize smart = HVXSmartBannerSize(adSize, idiom, bounds.size.width, bounds.size.height);
        if (adSize.flags & HVXAdSizeFlagAutoHeight)
            return smart;
        if (adSize.flags & HVXAdSizeFlagCustom)
            return {smart.width, adSize.size.height};
        return {};
    }
    if (adSize.flags & HVXAdSizeFlagCustom)
        return adSize.size;
    return {};
}

bool HVXAdSizeEqualToSize(HVXAdSize a, HVXAdSize b)
{
    return sameRecord(a, b);
}

bool HVXAdSizeIsFullWidth(HVXAdSize adSize)
{
    return adSize.flags & HVXAdSizeFlagFullWidth;
}

bool HVXAdSizeIsAutoHeight(HVXAdSize adSize)
{
    return adSize.flags & HVXAdSizeFlagAutoHeight;
}

CGSize HVXSmartBannerSize(HVXAdSize adSize, int idiom, double screenWidth, double screenHeight)
{
    if (!(adSize.flags & HVXAdSizeFlagFullWidth))
        return {};
    double width = (adSize.flags & HVXAdSizeFlagLandscape) ? screenHeight : screenWidth;
    if (idiom == 0)
        return {width, (adSize.flags & HVXAdSizeFlagLandscape) ? 32.0 : 50.0};
    if (idiom == 1)
        return {width, (adSize.flags & HVXAdSizeFlagSkinny) ? 66.0 : 90.0};
    return {};
}

bool HVXAdSizeIsStandard(HVXAdSize adSize)
{
    for (const HVXAdSize* standard : StandardSizes)
        if (sameRecord(*standard, adSize))
            return true;
    return false;
}

bool HVXAdSizeIsKnown(HVXAdSize adSize)
{
    if (HVXAdSizeIsStandard(adSize))
        return true;
    if (adSize.size.width != 0 || adSize.size.height != 0)
        return false;
    return adSize.flags == 0x16 || adSize.flags == 0x1e || adSize.flags == 0x12 || adSize.flags == 0x1a;
}

bool isHVXAdSizeValid(HVXAdSize adSize)
{
    return (adSize.flags & HVXAdSizeFlagCustom) || HVXAdSizeIsKnown(adSize);
}

std::string stringFromHVXAdSize(HVXAdSize adSize)
{
    for (const auto& [constant, name] : NameTable)
        if (sameRecord(*constant, adSize))
            return name;
    if (adSize.flags & HVXAdSizeFlagFullWidth)
        return Foundation::format("Full width HVXAdSize with height: %f", double(adSize.size.height));
    std::string size = CoreGraphics::toString(adSize.size);
    if (adSize.flags & HVXAdSizeFlagCustom)
        return Foundation::format("Custom HVXAdSize: %@", size);
    return Foundation::format("HVXAdSize: %@, %lx", size, (unsigned long)adSize.flags);
}

CGSize HVXAdSizeFromHeaderString(const std::string& text)
{
    std::string commas = text;
    for (char& c : commas)
        if (c == 'x')
            c = ',';
    return CoreGraphics::sizeFromString("{" + commas + "}");
}
