#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Image.h"

#include "platform/foundation/Bundle.h"
#include "platform/system/DeviceProfile.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

using CoreGraphics::BlendMode;
using CoreGraphics::Rect;
using CoreGraphics::Size;
using Pixel = CoreGraphics::Image::Pixel;
using UIKit::EdgeInsets;
using UIKit::Image;

namespace {

constexpr Pixel kRedPixel{255, 0, 0, 255};
constexpr Pixel kGreenPixel{0, 255, 0, 255};
constexpr Pixel kBluePixel{0, 0, 255, 255};
constexpr Pixel kWhitePixel{255, 255, 255, 255};

// A picture of `width` x `height` pixels in one colour, or with each of its bands of rows in
// the next colour of `rows`.
CoreGraphics::Image picture(int width, int height, std::vector<uint32_t> rows)
{
    std::vector<uint32_t> pixels(size_t(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y * width + x)] = rows[size_t(y) * rows.size() / size_t(height)];
    return *CoreGraphics::Image::fromPixels(width, height, std::move(pixels), true);
}

// A 30 x 30 frame: 10-pixel corners red, edges green, centre blue; each corner's own corner
// pixel white so a flipped or turned corner shows.
CoreGraphics::Image frame()
{
    std::vector<uint32_t> pixels(900);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            bool edgeX = x < 10 || x >= 20;
            bool edgeY = y < 10 || y >= 20;
            uint32_t colour = edgeX && edgeY ? 0xffff0000u : (edgeX || edgeY) ? 0xff00ff00u : 0xff0000ffu;
            if ((x == 0 || x == 29) && (y == 0 || y == 29))
                colour = 0xffffffffu;
            pixels[size_t(y * 30 + x)] = colour;
        }
    }
    return *CoreGraphics::Image::fromPixels(30, 30, std::move(pixels), true);
}

// What the image draws into a transparent canvas of `canvas` points at `scale`.
CoreGraphics::Image drawn(const Image& image, Rect rect, Size canvas, double scale = 1)
{
    UIKit::GraphicsBeginImageContextWithOptions(canvas, false, scale);
    image.drawInRect(rect);
    auto result = UIKit::GraphicsGetImageFromCurrentImageContext();
    UIKit::GraphicsEndImageContext();
    return result->CGImage();
}

void writePNG(const std::string& path, const CoreGraphics::Image& image)
{
    ASSERT_TRUE(image.pngData()->writeToFile(path, false));
}

} // namespace

TEST(Image, ResizableImagesDrawNineSlicedWithCornersAtTheirOwnSize)
{
    auto resizable =
        Image::imageWithCGImage(frame())->resizableImageWithCapInsets(EdgeInsets{10, 10, 10, 10});
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        auto s = [scale](double points) { return int(points * scale); };
        CoreGraphics::Image out = drawn(*resizable, Rect{0, 0, 120, 60}, Size{120, 60}, scale);
        // Corners: 10 points each, upright (the white pixel in each outer corner).
        EXPECT_EQ(out.pixel(0, 0), kWhitePixel);
        EXPECT_EQ(out.pixel(s(120) - 1, s(60) - 1), kWhitePixel);
        EXPECT_EQ(out.pixel(s(9.5), s(9.5)), kRedPixel);
        EXPECT_EQ(out.pixel(s(110), s(50)), kRedPixel);
        EXPECT_EQ(out.pixel(s(10.5), s(5)), kGreenPixel); // just past the corner: the top edge
        EXPECT_EQ(out.pixel(s(109.5), s(5)), kGreenPixel);
        // Edges stretched along themselves only, the centre both ways.
        EXPECT_EQ(out.pixel(s(60), s(5)), kGreenPixel);
        EXPECT_EQ(out.pixel(s(5), s(30)), kGreenPixel);
        EXPECT_EQ(out.pixel(s(60), s(30)), kBluePixel);
        EXPECT_EQ(out.pixel(s(10.5), s(10.5)), kBluePixel);
        EXPECT_EQ(out.pixel(s(109.5), s(49.5)), kBluePixel);
    }
    // Drawn whole (no caps) the same picture just scales: its corner grows with it.
    CoreGraphics::Image scaled = drawn(*Image::imageWithCGImage(frame()), Rect{0, 0, 120, 60}, Size{120, 60});
    EXPECT_EQ(scaled.pixel(20, 10), kRedPixel);
}

TEST(Image, StretchableImagesTakeTheirCapsFromTheLeftAndTop)
{
    auto base = Image::imageWithCGImage(frame(), 2); // 15 x 15 points
    auto stretchable = base->stretchableImageWithLeftCapWidth(5, 5);
    EXPECT_EQ(stretchable->leftCapWidth(), 5);
    EXPECT_EQ(stretchable->topCapHeight(), 5);
    EXPECT_EQ(stretchable->capInsets(), (EdgeInsets{5, 5, 9, 9}));
    EXPECT_EQ(stretchable->size(), (Size{15, 15}));
    EXPECT_EQ(base->stretchableImageWithLeftCapWidth(0, 5)->capInsets(), (EdgeInsets{5, 0, 9, 0}));

    CoreGraphics::Image out = drawn(*stretchable, Rect{0, 0, 60, 15}, Size{60, 15}, 2);
    EXPECT_EQ(out.pixel(5, 5), kRedPixel);      // left cap at its size (5 points, 10 pixels)
    EXPECT_EQ(out.pixel(11, 5), kGreenPixel);   // the stretched middle column: the edge's colour
    EXPECT_EQ(out.pixel(60, 15), kBluePixel);   // and the centre's
    EXPECT_EQ(out.pixel(119, 29), kWhitePixel); // right cap, 9 points wide, ends at the edge
    // The right cap is the picture's last 9 points: its green edge, then its red corner.
    EXPECT_EQ(out.pixel(103, 5), kGreenPixel);
    EXPECT_EQ(out.pixel(112, 5), kRedPixel);
}

TEST(Image, DrawingIsUprightAndTakesBlendModeAndAlpha)
{
    auto redOverBlue = Image::imageWithCGImage(picture(4, 4, {0xffff0000u, 0xff0000ffu}));
    CoreGraphics::Image out = drawn(*redOverBlue, Rect{2, 2, 8, 8}, Size{12, 12});
    EXPECT_EQ(out.pixel(5, 3), kRedPixel);
    EXPECT_EQ(out.pixel(5, 8), kBluePixel);
    EXPECT_EQ(out.pixel(1, 1).alpha, 0);

    UIKit::GraphicsBeginImageContext(Size{4, 4});
    auto context = UIKit::GraphicsGetCurrentContext();
    context->setFillColor(CoreGraphics::Color{1, 1, 1, 1});
    context->fillRect(Rect{0, 0, 4, 4});
    auto white = Image::imageWithCGImage(picture(2, 2, {0xff00ffffu}));
    white->drawAtPoint({0, 0}, BlendMode::Multiply, 1);
    white->drawInRect(Rect{2, 0, 2, 2}, BlendMode::Normal, 0.5);
    auto result = UIKit::GraphicsGetImageFromCurrentImageContext();
    UIKit::GraphicsEndImageContext();
    EXPECT_EQ(result->CGImage().pixel(1, 1), (Pixel{0, 255, 255, 255}));
    EXPECT_NEAR(result->CGImage().pixel(3, 1).red, 128, 1); // half cyan over white
    EXPECT_EQ(result->CGImage().pixel(3, 1).green, 255);
    // The state the drawing set is gone afterwards.
    EXPECT_EQ(context->blendMode(), BlendMode::Normal);
    EXPECT_EQ(context->alpha(), 1);
}

TEST(Image, OrientationTurnsTheSizeAndTheDrawing)
{
    // 4 x 2 pixels: left half red, right half blue, shown turned a quarter clockwise.
    std::vector<uint32_t> pixels{0xffff0000u, 0xffff0000u, 0xff0000ffu, 0xff0000ffu,
                                 0xffff0000u, 0xffff0000u, 0xff0000ffu, 0xff0000ffu};
    auto stored = *CoreGraphics::Image::fromPixels(4, 2, std::move(pixels), false);
    auto turned = Image::imageWithCGImage(stored, 1, UIKit::ImageOrientation::Right);
    EXPECT_EQ(turned->size(), (Size{2, 4}));
    CoreGraphics::Image out = drawn(*turned, Rect{0, 0, 2, 4}, Size{2, 4});
    EXPECT_EQ(out.pixel(0, 0), kRedPixel); // the left edge became the top
    EXPECT_EQ(out.pixel(1, 3), kBluePixel);
}

TEST(Image, NamedImagesPreferTheFileForTheScreenAndFallBack)
{
    const std::string folder = Testing::TestEnvironment::makeTempDir("art");
    writePNG(folder + "/Badge.png", picture(10, 10, {0xffff0000u}));
    writePNG(folder + "/Badge@2x.png", picture(20, 20, {0xff0000ffu}));
    writePNG(folder + "/Plain.png", picture(6, 4, {0xff00ff00u}));
    writePNG(folder + "/Sharp@2x.png", picture(8, 8, {0xffffffffu}));
    Image::addSearchPath(folder);

    System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
    auto badge = Image::imageNamed("Badge");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->scale(), 2);
    EXPECT_EQ(badge->size(), (Size{10, 10}));
    EXPECT_EQ(badge->CGImage().pixel(0, 0), kBluePixel);
    EXPECT_EQ(badge->resourceName(), "Badge");
    EXPECT_EQ(Image::imageNamed("Badge"), badge); // from the cache
    EXPECT_EQ(Image::imageNamed("Badge.png")->scale(), 2);
    auto plain = Image::imageNamed("Plain.png");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->scale(), 1);
    EXPECT_EQ(plain->size(), (Size{6, 4}));

    System::DeviceProfile::setCurrent(System::DeviceProfile::tablet());
    auto badgeOnTablet = Image::imageNamed("Badge");
    EXPECT_EQ(badgeOnTablet->scale(), 1);
    EXPECT_EQ(badgeOnTablet->CGImage().pixel(0, 0), kRedPixel);
    auto onlyDouble = Image::imageNamed("Sharp");
    ASSERT_TRUE(onlyDouble);
    EXPECT_EQ(onlyDouble->scale(), 2);
    EXPECT_EQ(onlyDouble->size(), (Size{4, 4}));

    EXPECT_FALSE(Image::imageNamed("Missing"));
    EXPECT_FALSE(Image::imageNamed(""));
}

TEST(Image, DataAndFilesMakeImagesOrNothing)
{
    auto png = picture(6, 6, {0xff00ff00u}).pngData();
    auto image = Image::imageWithData(*png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 1);
    EXPECT_EQ(Image::imageWithData(*png, 2)->size(), (Size{3, 3}));
    EXPECT_FALSE(Image::imageWithData(Foundation::Data::fromString("<html></html>")));
    EXPECT_FALSE(Image::imageWithData(png->subdata(0, png->length() / 2)));

    const std::string folder = Testing::TestEnvironment::makeTempDir("files");
    ASSERT_TRUE(png->writeToFile(folder + "/poster@2x.png", false));
    EXPECT_EQ(Image::imageWithContentsOfFile(folder + "/poster@2x.png")->scale(), 2);
    EXPECT_FALSE(Image::imageWithContentsOfFile(folder + "/absent.png"));

    auto reread = Image::imageWithData(*UIKit::ImagePNGRepresentation(image));
    EXPECT_EQ(reread->CGImage().pixel(2, 2), kGreenPixel);
    auto jpeg = UIKit::ImageJPEGRepresentation(image, 1.0);
    ASSERT_TRUE(jpeg);
    EXPECT_TRUE(Image::imageWithData(*jpeg));
    EXPECT_FALSE(UIKit::ImagePNGRepresentation(nullptr));
}

// The decoders refuse pictures past a bound; every picture drawn for the application and its
// SDKs (the largest is the tablet's splash background at scale 2, 1536 x 2048) is within it.
TEST(Image, EveryDrawnPictureOfTheApplicationDecodes)
{
    auto splash = Foundation::Bundle::mainBundle()->pathForResource("Splash_Background_iPad@2x", "png");
    ASSERT_TRUE(splash);
    // The art folder: the bundle's pictures and those of the SDKs and the demo beside them.
    auto art = std::filesystem::path(*splash).parent_path().parent_path();
    size_t count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(art)) {
        if (entry.path().extension() != ".png")
            continue;
        ++count;
        EXPECT_TRUE(Image::imageWithContentsOfFile(entry.path().string())) << entry.path();
    }
    EXPECT_GT(count, 100u);
}

TEST(Image, ImageContextsStackAndTakeTheScreenScale)
{
    System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
    EXPECT_FALSE(UIKit::GraphicsGetCurrentContext());
    UIKit::GraphicsBeginImageContextWithOptions(Size{10, 5}, true, 0);
    auto outer = UIKit::GraphicsGetCurrentContext();
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->pixelWidth(), 20);

    // A context pushed by the paint pass is current but gives no image.
    auto pushed = CoreGraphics::Context::create(Size{4, 4});
    UIKit::GraphicsPushContext(pushed);
    EXPECT_EQ(UIKit::GraphicsGetCurrentContext(), pushed);
    EXPECT_FALSE(UIKit::GraphicsGetImageFromCurrentImageContext());
    UIKit::GraphicsEndImageContext(); // not an image context: stays
    EXPECT_EQ(UIKit::GraphicsGetCurrentContext(), pushed);
    UIKit::GraphicsPopContext();

    // A size without pixels: no context, but the end still balances the begin.
    UIKit::GraphicsBeginImageContext(Size{0, 10});
    EXPECT_FALSE(UIKit::GraphicsGetCurrentContext());
    EXPECT_FALSE(UIKit::GraphicsGetImageFromCurrentImageContext());
    UIKit::GraphicsEndImageContext();

    auto image = UIKit::GraphicsGetImageFromCurrentImageContext();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(image->size(), (Size{10, 5}));
    EXPECT_FALSE(image->CGImage().hasAlpha());
    UIKit::GraphicsEndImageContext();
    EXPECT_FALSE(UIKit::GraphicsGetCurrentContext());
}
