#include "sdk/hvx/HVXAdSize.h"
#include "sdk/hvx/requests/HVXAdType.h"

#include "platform/system/DeviceProfile.h"

#include <gtest/gtest.h>

namespace {

bool same(HVXAdSize a, HVXAdSize b)
{
    return HVXAdSizeEqualToSize(a, b);
}

TEST(HVXAdSizeTest, ConvertsFromPlainSizesToStandardOrCustom)
{
    struct Case {
        CGSize input;
        HVXAdSize expected;
    };
    const Case cases[] = {
        {{728, 90}, kHVXAdSizeLeaderboard}, {{468, 60}, kHVXAdSizeFullBanner}, {{320, 50}, kHVXAdSizeBanner},
        {{-1, -1}, kHVXAdSizeInvalid},      {{321, 50}, {{321, 50}, 1}},       {{0, 0}, {{0, 0}, 1}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(same(HVXAdSizeFromCGSize(c.input), c.expected)) << c.input.width << "x" << c.input.height;
}

TEST(HVXAdSizeTest, SmartSizesFollowTheDeviceOnBothFamilies)
{
    struct Case {
        bool phone;
        HVXAdSize size;
        CGSize expected;
    };
    const Case cases[] = {
        {true, kHVXAdSizeSmartBannerPortrait, {320, 50}},
        {true, kHVXAdSizeSmartBannerLandscape, {480, 32}},
        {true, {{0, 75}, 3}, {320, 75}},
        {true, {{0, 0}, 2}, {0, 0}},
        {true, kHVXAdSizeBanner, {320, 50}},
        {true, kHVXAdSizeInvalid, {0, 0}},
        {false, kHVXAdSizeSmartBannerSkinnyLandscape, {1024, 66}},
        {false, kHVXAdSizeSmartBannerPortrait, {768, 90}},
        {false, {{300, 100}, 1}, {300, 100}},
    };
    for (const Case& c : cases) {
        System::DeviceProfile::setCurrent(c.phone ? System::DeviceProfile::phone()
                                                  : System::DeviceProfile::tablet());
        EXPECT_EQ(CGSizeFromHVXAdSize(c.size), c.expected)
            << stringFromHVXAdSize(c.size) << " phone " << c.phone;
    }
    EXPECT_EQ(HVXSmartBannerSize(kHVXAdSizeSmartBannerPortrait, 5, 320, 480), CGSize());
}

TEST(HVXAdSizeTest, ValidityNamesAndServedSizes)
{
    EXPECT_FALSE(isHVXAdSizeValid(kHVXAdSizeInvalid));
    EXPECT_FALSE(isHVXAdSizeValid({{0, 0}, 2}));
    EXPECT_TRUE(isHVXAdSizeValid({{0, 0}, 1}));
    EXPECT_TRUE(isHVXAdSizeValid(kHVXAdSizeSmartBannerSkinnyPortrait));
    EXPECT_FALSE(HVXAdSizeIsStandard(kHVXAdSizeSmartBannerPortrait));
    EXPECT_TRUE(HVXAdSizeIsKnown(kHVXAdSizeSmartBannerPortrait));

    EXPECT_EQ(stringFromHVXAdSize(kHVXAdSizeLeaderboard), "kHVXAdSizeLeaderboard");
    EXPECT_EQ(stringFromHVXAdSize(kHVXAdSizeSmartBannerSkinnyLandscape),
              "kHVXAdSizeSmartBannerSkinnyLandscape");
    EXPECT_EQ(stringFromHVXAdSize(kHVXAdSizeInvalid), "kHVXAdSizeInvalid");
    EXPECT_EQ(stringFromHVXAdSize({{300, 100}, 1}), "Custom HVXAdSize: {300, 100}");
    EXPECT_EQ(stringFromHVXAdSize({{0, 50}, 2}), "Full width HVXAdSize with height: 50.000000");
    EXPECT_EQ(stringFromHVXAdSize({{10, 20}, 0}), "HVXAdSize: {10, 20}, 0");

    EXPECT_EQ(HVXAdSizeFromHeaderString("728x90"), (CGSize{728, 90}));
    EXPECT_EQ(HVXAdSizeFromHeaderString("728X90"), CGSize());
    EXPECT_EQ(HVXAdSizeFromHeaderString("garbage"), CGSize());
}

TEST(HVXAdTypeTest, EqualityValidityAndDescription)
{
    auto first = HVXAdType::interstitialAdType();
    auto second = HVXAdType::interstitialAdType();
    EXPECT_TRUE(first->isEqual(*second));
    EXPECT_TRUE(first->isValid());
    auto banner = HVXAdType::bannerAdTypeForSize(kHVXAdSizeBanner);
    EXPECT_FALSE(banner->isEqual(*first));
    EXPECT_FALSE(banner->isEqual(Foundation::Object()));
    EXPECT_TRUE(banner->isEqual(*HVXAdType::bannerAdTypeForSize(kHVXAdSizeBanner)));
    EXPECT_FALSE(HVXAdType::bannerAdTypeForSize(kHVXAdSizeInvalid)->isValid());
    EXPECT_EQ(first->description(), "HVXAdType interstitial type");
    EXPECT_EQ(banner->description(), "HVXAdType banner with size: kHVXAdSizeBanner");
}

} // namespace
