// A generated video file of the demo's video site: a valid MP4 header ("ftyp", then "moov"
// holding an "mvhd" box with the duration) followed by one "mdat" box that pads the file to the
// size the site claims for it. Only the header is kept in memory; the padding is computed for
// whatever byte range is asked for, so files of many megabytes cost nothing to serve.
#pragma once

#include <cstdint>
#include <string>

namespace Demo {

class VideoFile {
public:
    // `size` must be at least headerLength().
    VideoFile(uint64_t size, uint32_t durationSeconds);

    uint64_t size() const { return m_size; }
    size_t headerLength() const { return m_header.size(); }
    // The bytes in [offset, offset + length), clamped to the file.
    std::string bytes(uint64_t offset, size_t length) const;

private:
    uint64_t m_size;
    std::string m_header;
};

} // namespace Demo
