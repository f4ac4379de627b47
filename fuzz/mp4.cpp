// The movie player's duration reader on any file: the MP4 header scanner, fed the pieces it
// asks for, ends in a bounded number of steps, and ends the same way (the same duration, or
// none) whether each piece is exactly what it asked for, a little more, or the rest of the
// file, and when it reads the file from disk itself.
#include "fuzz/FuzzSupport.h"

#include "platform/media/Mp4Header.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

using MediaPlayer::Mp4Header;

namespace {

// Far more steps than a header needs: each step moves past a box or asks for a new place.
constexpr int MaximumSteps = 200000;

std::string describe(const Mp4Header::Step& step)
{
    switch (step.state) {
    case Mp4Header::State::Found:
        return step.duration ? "found " + std::to_string(*step.duration) : "found, duration unknown";
    case Mp4Header::State::Invalid:
        return "invalid";
    case Mp4Header::State::NeedBytes:
        break;
    }
    return "needs " + std::to_string(step.length) + " bytes at " + std::to_string(step.offset);
}

// Scans `file`, answering each request with what it asked for plus `extra` bytes (or the rest
// of the file when `extra` is npos).
Mp4Header::Step scan(std::string_view file, size_t extra)
{
    Mp4Header scanner;
    auto piece = [&](uint64_t offset, size_t length) {
        if (offset >= file.size())
            return std::string_view();
        size_t wanted = extra == std::string_view::npos ? file.size() : length + extra;
        return file.substr(size_t(offset), wanted);
    };
    Mp4Header::Step step = scanner.feed(0, piece(0, Mp4Header::ChunkLength));
    for (int steps = 0; step.state == Mp4Header::State::NeedBytes; ++steps) {
        if (steps == MaximumSteps)
            Fuzz::fail("the scanner never ends", describe(step));
        step = scanner.feed(step.offset, piece(step.offset, step.length));
    }
    if (step.duration && !(std::isfinite(*step.duration) && *step.duration >= 0))
        Fuzz::fail("a duration that is no length of time", describe(step));
    return step;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string exact = describe(scan(file, 0));
    const std::string more = describe(scan(file, data[0]));
    const std::string rest = describe(scan(file, std::string_view::npos));
    if (exact != more || exact != rest)
        Fuzz::fail("the scanner ends otherwise for other piece lengths",
                   "exact: " + exact + "\nmore: " + more + "\nrest: " + rest);

    Fuzz::TemporaryFolder folder;
    const std::string path = (folder.path() / "movie.mp4").string();
    std::ofstream(path, std::ios::binary).write(file.data(), std::streamsize(file.size()));
    const std::string fromDisk = describe(Mp4Header::readFile(path));
    if (fromDisk != rest)
        Fuzz::fail("the file read from disk ends otherwise", "from disk: " + fromDisk + "\nfed: " + rest);
    return 0;
}
