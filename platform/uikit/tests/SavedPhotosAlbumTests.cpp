// The saved photos album: pictures land as PNG files in the device's photo folder, numbered in
// order, read back here with cairo's own PNG reader; failures reach the completion as the
// album's errors, always on the main thread and never inside the call.
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Thread.h"
#include "platform/uikit/SavedPhotosAlbum.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <fstream>

using namespace UIKit;

namespace {

struct Outcome {
    std::shared_ptr<Image> image;
    Foundation::ErrorPtr error;
    bool onMain = false;
};

std::optional<Outcome> save(std::shared_ptr<Image> image)
{
    std::optional<Outcome> outcome;
    ImageWriteToSavedPhotosAlbum(image,
                                 [&](const std::shared_ptr<Image>& saved, const Foundation::ErrorPtr& error) {
                                     outcome = Outcome{saved, error, Foundation::Thread::isMainThread()};
                                 });
    EXPECT_FALSE(outcome) << "never inside the call";
    Foundation::RunLoop::main().runUntil([&] { return outcome.has_value(); }, std::chrono::seconds(5));
    return outcome;
}

std::shared_ptr<Image> solid(int width, int height, uint32_t argb)
{
    auto pixels =
        CoreGraphics::Image::fromPixels(width, height, std::vector<uint32_t>(width * height, argb), false);
    return Image::imageWithCGImage(*pixels);
}

} // namespace

TEST(SavedPhotosAlbum, StoresEachPictureAsTheNextPngOfTheDevicesAlbum)
{
    const std::vector<std::pair<uint32_t, uint32_t>> colours = {{0xffff0000u, 0xff0000u},
                                                                {0xff00ff00u, 0x00ff00u}};
    for (size_t i = 0; i < colours.size(); ++i) {
        auto picture = solid(7, 5, colours[i].first);
        auto outcome = save(picture);
        ASSERT_TRUE(outcome);
        EXPECT_FALSE(outcome->error);
        EXPECT_TRUE(outcome->onMain);
        EXPECT_EQ(outcome->image, picture);

        auto path = savedPhotosDirectory() + (i == 0 ? "/IMG_0001.PNG" : "/IMG_0002.PNG");
        cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
        ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS) << path;
        EXPECT_EQ(cairo_image_surface_get_width(surface), 7);
        EXPECT_EQ(cairo_image_surface_get_height(surface), 5);
        cairo_surface_flush(surface);
        auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                                      2 * cairo_image_surface_get_stride(surface));
        EXPECT_EQ(row[3] & 0xffffffu, colours[i].second);
        cairo_surface_destroy(surface);
    }
    // The album belongs to the device, beside the app home, not to the application.
    EXPECT_EQ(std::filesystem::path(savedPhotosDirectory()).parent_path(),
              std::filesystem::path(Foundation::Sandbox::homeDirectory()).parent_path());
}

TEST(SavedPhotosAlbum, AnUnwritableAlbumOrNoPictureEndsWithTheAlbumsError)
{
    std::ofstream(savedPhotosDirectory()) << "a file where the folder belongs";
    struct Case {
        std::shared_ptr<Image> image;
        int code;
    };
    for (const Case& c : {Case{solid(2, 2, 0xff000000u), AssetsLibraryWriteFailedError},
                          Case{nullptr, AssetsLibraryWriteInvalidDataError}}) {
        SCOPED_TRACE(c.code);
        auto outcome = save(c.image);
        ASSERT_TRUE(outcome);
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->domain(), AssetsLibraryErrorDomain);
        EXPECT_EQ(outcome->error->code(), c.code);
        EXPECT_TRUE(outcome->onMain);
    }
}
