// GIF pictures through EncodedImage: the first frame decoded at any size as a PNG is, an animation's
// frames drawn one onto the other as their disposal says with their delays and loop count as
// browsers take them, and GIFs past the bounds (too many frames, frames too large together, a
// screen too large) refused from their records with why.
#include "platform/graphics/EncodedImage.h"

#include "testing/GifFiles.h"

#include <gtest/gtest.h>

#include <string>

using CoreGraphics::EncodedImage;
using CoreGraphics::Image;
using Testing::GifFiles;

namespace EncodedImageGifTesting {

using namespace std::chrono_literals;

const GifFiles::Rgb kColors[] = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {0, 255, 0}};
constexpr Image::Pixel Clear{0, 0, 0, 0}, Red{255, 0, 0, 255}, Blue{0, 0, 255, 255}, Green{0, 255, 0, 255};

GifFiles::Picture picture(int width, int height, std::vector<GifFiles::Frame> frames)
{
    return {width, height, {std::begin(kColors), std::end(kColors)}, std::move(frames), std::nullopt};
}

// A 40 x 20 screen whose one frame fills its left half red and leaves the rest to show through.
TEST(EncodedImageGif, TheFirstFrameDecodesAtAnySizeWithWhatItDoesNotCoverClear)
{
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "in order");
        GifFiles::Frame half{0, 0, 20, 20, 1};
        half.interlaced = interlaced;
        auto gif = EncodedImage::fromBytes(GifFiles::write(picture(40, 20, {half})));
        ASSERT_TRUE(gif);
        EXPECT_EQ(gif->width(), 40);
        EXPECT_EQ(gif->height(), 20);
        EXPECT_TRUE(gif->hasAlpha());
        EXPECT_EQ(gif->frameCount(), 1);
        auto whole = gif->decoded();
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->pixel(5, 19), Red);
        EXPECT_EQ(whole->pixel(25, 0), Clear);
        auto small = gif->decoded(4, 2);
        ASSERT_TRUE(small);
        EXPECT_EQ(small->width(), 4);
        EXPECT_EQ(small->pixel(0, 1), Red);
        EXPECT_EQ(small->pixel(3, 1), Clear);
    }
    // The transparent index draws nothing.
    GifFiles::Frame see{0, 0, 8, 8, 2};
    see.transparent = 2;
    auto clear = EncodedImage::fromBytes(GifFiles::write(picture(8, 8, {see})));
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->decoded()->pixel(4, 4), Clear);
}

// Frame 0 red over the screen; frame 1 a blue square that clears its area after it (2); frame 2 a
// green square that restores what was under it (3); frame 3 nothing but a transparent pixel.
TEST(EncodedImageGif, FramesAreDrawnOntoWhatTheOneBeforeLeft)
{
    GifFiles::Frame red{0, 0, 10, 10, 1, 0}, blue{0, 0, 5, 5, 2, 1, 2}, green{5, 5, 5, 5, 3, 2, 3},
        nothing{9, 9, 1, 1, 0, 3};
    nothing.transparent = 0;
    auto gif = EncodedImage::fromBytes(GifFiles::write(picture(10, 10, {red, blue, green, nothing})));
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->frameCount(), 4);
    EncodedImage::Frames frames(*gif);
    const struct {
        int frame;
        Image::Pixel topLeft, bottomRight;
    } expected[] = {
        {0, Red, Red},   {1, Blue, Red}, {2, Clear, Green},
        {3, Clear, Red}, {1, Blue, Red}, // going back begins again at the first
        {3, Clear, Red},
    };
    for (const auto& row : expected) {
        SCOPED_TRACE("frame " + std::to_string(row.frame));
        auto frame = frames.frame(row.frame);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->pixel(1, 1), row.topLeft);
        EXPECT_EQ(frame->pixel(8, 8), row.bottomRight);
    }
    EXPECT_FALSE(frames.frame(4));
}

TEST(EncodedImageGif, DelaysAndLoopCountAsBrowsersTakeThem)
{
    auto frames = [](std::optional<int> loopCount) {
        auto made =
            picture(2, 2, {{0, 0, 2, 2, 1, 0}, {0, 0, 2, 2, 2, 1}, {0, 0, 2, 2, 1, 2}, {0, 0, 2, 2, 2, 7}});
        made.loopCount = loopCount;
        return *EncodedImage::fromBytes(GifFiles::write(made));
    };
    auto gif = frames(std::nullopt);
    EXPECT_EQ(gif.frameDuration(0), 100ms) << "no delay";
    EXPECT_EQ(gif.frameDuration(1), 100ms) << "10 ms";
    EXPECT_EQ(gif.frameDuration(2), 20ms);
    EXPECT_EQ(gif.frameDuration(3), 70ms);
    EXPECT_EQ(gif.plays(), 1) << "without the extension it plays once";
    EXPECT_EQ(frames(0).plays(), 0) << "for ever";
    EXPECT_EQ(frames(2).plays(), 3) << "the count is of repeats";

    // The frames of 100, 100, 20 and 70 ms take 290 ms a play: where a play is at a moment, and
    // when its next frame comes.
    const struct {
        int elapsed;
        int frame;
        std::optional<int> next;
    } moments[] = {{0, 0, 100},   {99, 0, 100},  {150, 1, 200},
                   {205, 2, 220}, {289, 3, 290}, {290, 3, std::nullopt}};
    for (const auto& moment : moments) {
        SCOPED_TRACE(moment.elapsed);
        auto at = gif.momentAt(std::chrono::milliseconds(moment.elapsed));
        EXPECT_EQ(at.frame, moment.frame);
        EXPECT_EQ(at.next,
                  moment.next ? std::optional(std::chrono::milliseconds(*moment.next)) : std::nullopt);
    }
    auto forEver = frames(0).momentAt(1000ms); // the fourth play, 130 ms in
    EXPECT_EQ(forEver.frame, 1);
    EXPECT_EQ(forEver.next, 1070ms);
    auto twice = frames(1);
    EXPECT_EQ(twice.momentAt(300ms).frame, 0);
    EXPECT_EQ(twice.momentAt(580ms).frame, 3) << "stopped on its last frame";
    EXPECT_FALSE(twice.momentAt(580ms).next);
}

TEST(EncodedImageGif, GifsPastTheBoundsAreRefusedFromTheirRecordsSayingWhy)
{
    const struct {
        const char* what;
        std::string bytes;
        const char* refusal;
    } rows[] = {
        {"a million frames", GifFiles::manyFrames(1000000), "it is a GIF of more than 1000 frames"},
        {"a screen of 8192 x 8192", GifFiles::write(picture(8192, 8192, {{0, 0, 1, 1, 1}})),
         "it is a GIF of 8192 x 8192 pixels, more than the 4096 x 4096 a picture may have"},
        {"an animation of 4096 x 2048",
         GifFiles::write(picture(4096, 2048, {{0, 0, 1, 1, 1}, {0, 0, 1, 1, 2}})),
         "it is a GIF of 4096 x 2048 pixels, more than the 2048 x 2048 a picture made whole at once may "
         "have"},
        {"900 frames of 400 x 200",
         GifFiles::write(picture(400, 200, std::vector<GifFiles::Frame>(900, {0, 0, 400, 200, 1}))),
         "it is a GIF whose 900 frames have 72000000 pixels together, more than 67108864"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::string refusal;
        EXPECT_FALSE(EncodedImage::fromBytes(row.bytes, &refusal));
        EXPECT_EQ(refusal, row.refusal);
    }
    auto most = EncodedImage::fromBytes(GifFiles::manyFrames(1000));
    ASSERT_TRUE(most);
    EXPECT_EQ(most->frameCount(), 1000);
    EXPECT_EQ(most->plays(), 0);
}

// A GIF cut short shows the frames that came whole; one cut in its first frame is no picture.
TEST(EncodedImageGif, AGifCutShortKeepsTheFramesThatCameWhole)
{
    const std::string whole = GifFiles::write(picture(60, 60, {{0, 0, 60, 60, 1}, {0, 0, 60, 60, 2}}));
    auto cut = EncodedImage::fromBytes(whole.substr(0, whole.size() - 100));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->frameCount(), 1);
    EXPECT_EQ(cut->decoded()->pixel(30, 30), Red);
    EXPECT_FALSE(EncodedImage::fromBytes(whole.substr(0, 820))) << "cut in its first frame";
}

} // namespace EncodedImageGifTesting
