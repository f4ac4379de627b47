// The demo's large-transfer set-up: one voice-over whose files all have a chosen size, served
// with the same bytes (padding pattern included) as any other file.
#include "demo/Catalogue.h"
#include "demo/VideoFile.h"
#include "demo/VideoSite.h"

#include <gtest/gtest.h>

using namespace Demo;

namespace {

TEST(DemoLargeFile, OneVoiceOverGetsTheSizeOnEveryFileItHasAndNothingElseChanges)
{
    constexpr uint64_t size = 200'000'000;
    Catalogue plain(Catalogue::Parameters{9, 12, 1001, 100001, true});
    Catalogue large(Catalogue::Parameters{9, 12, 1001, 100001, true, size});
    EXPECT_FALSE(plain.largeFileVoiceOver());
    auto place = large.largeFileVoiceOver();
    ASSERT_TRUE(place);
    EXPECT_EQ(place->show->id, 1001);
    EXPECT_GT(place->season->number, 0);

    size_t changed = 0;
    for (const auto& show : large.shows())
        for (const auto& season : show.seasons)
            for (const auto& episode : season.episodes)
                for (const auto& voice : episode.voiceOvers) {
                    auto before = plain.voiceOver(voice.id);
                    ASSERT_TRUE(before);
                    for (size_t i = 0; i < voice.fileSizes.size(); ++i) {
                        uint64_t original = before->voiceOver->fileSizes[i];
                        if (voice.id == place->voiceOver->id && original) {
                            EXPECT_EQ(voice.fileSizes[i], size);
                            ++changed;
                        } else {
                            EXPECT_EQ(voice.fileSizes[i], original) << voice.id << " size " << i;
                        }
                    }
                }
    EXPECT_GE(changed, 2u);
    auto served = VideoSite::file(large, place->voiceOver->id, place->voiceOver->hash, "480");
    ASSERT_TRUE(served);
    EXPECT_EQ(served->size, size);
}

TEST(DemoLargeFile, PaddingIsThePositionPatternAcrossBlockAndChunkEdges)
{
    VideoFile file(3'000'000, 60);
    auto pattern = [](uint64_t at) { return char((at ^ (at >> 8) ^ (at >> 16) ^ (at >> 24)) & 0xff); };
    // Ranges starting inside the header, at a 256-byte edge, inside a block and at the very end.
    for (uint64_t offset : {uint64_t(0), uint64_t(65'280), uint64_t(65'537), uint64_t(2'999'900)}) {
        std::string bytes = file.bytes(offset, 70'000);
        ASSERT_EQ(bytes.size(), std::min<uint64_t>(70'000, file.size() - offset));
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (offset + i >= file.headerLength()) {
                ASSERT_EQ(bytes[i], pattern(offset + i)) << "at " << offset + i;
            }
        }
    }
}

} // namespace
