// Finds a movie's duration in its MP4 header: the "mvhd" box inside the top-level "moov" box.
// The scanner walks the boxes without holding the file: it is fed pieces of the file at the
// offsets it asks for, so a local file costs a few seeks and a stream a few range requests,
// whatever sits before the header (a large "mdat" first costs one jump, not a read).
//
//     Mp4Header scanner;
//     auto step = scanner.feed(0, firstBytes);
//     while (step.state == Mp4Header::State::NeedBytes)
//         step = scanner.feed(step.offset, readAt(step.offset, step.length));
//
// Data that does not look like MP4 boxes, a truncated header, or a "moov" without "mvhd" is
// Invalid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace MediaPlayer {

class Mp4Header {
public:
    enum class State { NeedBytes, Found, Invalid };
    struct Step {
        State state = State::Invalid;
        // NeedBytes: read from here, at least `length` bytes (more is welcome).
        uint64_t offset = 0;
        size_t length = 0;
        // Found: seconds; nothing when the header marks the duration unknown.
        std::optional<double> duration;
    };

    // How much to read at a time when the scanner asks for a box header.
    static constexpr size_t ChunkLength = 64 * 1024;

    // `bytes` are the file's bytes from `offset` on. Feeding the bytes the last step asked
    // for without them being enough (the file ended) answers Invalid.
    Step feed(uint64_t offset, std::string_view bytes);

    // Reads a local file's header: Found or Invalid (also for a missing or unreadable file).
    static Step readFile(const std::string& path);

private:
    Step need(uint64_t offset, size_t length);
    Step parseMovieHeader(std::string_view box, size_t headerLength);

    uint64_t m_position = 0;
    std::optional<uint64_t> m_movieEnd;
    std::optional<uint64_t> m_lastNeed;
};

} // namespace MediaPlayer
