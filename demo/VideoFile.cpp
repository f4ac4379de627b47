#include "demo/VideoFile.h"

#include "platform/foundation/Exception.h"

#include <algorithm>

namespace Demo {

namespace {

void put32(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((value >> shift) & 0xff));
}

void putBox(std::string& out, const char* type, const std::string& body)
{
    put32(out, uint32_t(8 + body.size()));
    out.append(type, 4);
    out += body;
}

// 1 September 2013 in the MP4 clock, which counts from 1904.
constexpr uint32_t CreationTime = 3'460'838'400u;

std::string movieHeader(uint32_t durationSeconds)
{
    std::string body;
    put32(body, 0); // version 0, no flags
    put32(body, CreationTime);
    put32(body, CreationTime);
    put32(body, 1000); // time scale: milliseconds
    put32(body, durationSeconds * 1000);
    put32(body, 0x00010000);            // rate 1.0
    body += std::string("\x01\x00", 2); // volume 1.0
    body += std::string(10, '\0');      // reserved
    for (uint32_t value : {0x00010000u, 0u, 0u, 0u, 0x00010000u, 0u, 0u, 0u, 0x40000000u})
        put32(body, value);        // identity matrix
    body += std::string(24, '\0'); // pre-defined
    put32(body, 1);                // next track
    return body;
}

// The padding: a byte pattern that depends on the position, so a range served from the wrong
// offset shows.
char paddingByte(uint64_t offset)
{
    return char((offset ^ (offset >> 8) ^ (offset >> 16) ^ (offset >> 24)) & 0xff);
}

} // namespace

VideoFile::VideoFile(uint64_t size, uint32_t durationSeconds) : m_size(size)
{
    std::string fileType;
    fileType += "isom";
    put32(fileType, 0x200);
    fileType += "isomiso2avc1mp41";
    putBox(m_header, "ftyp", fileType);
    std::string movie;
    putBox(movie, "mvhd", movieHeader(durationSeconds));
    putBox(m_header, "moov", movie);
    uint64_t mediaSize = size - std::min<uint64_t>(size, m_header.size());
    if (size < m_header.size() + 8 || mediaSize > UINT32_MAX)
        throw Foundation::Exception("DemoVideoFailure",
                                    "a video file must hold its header and stay below 4 GB");
    put32(m_header, uint32_t(mediaSize));
    m_header += "mdat";
}

std::string VideoFile::bytes(uint64_t offset, size_t length) const
{
    if (offset >= m_size)
        return {};
    length = size_t(std::min<uint64_t>(length, m_size - offset));
    std::string out(length, '\0');
    uint64_t at = offset, end = offset + length;
    for (; at < end && at < m_header.size(); ++at)
        out[size_t(at - offset)] = m_header[size_t(at)];
    // Within each 256-byte block only the lowest byte of the offset changes, so a block's
    // padding is that byte XOR one value per block (the same bytes as paddingByte, a block at
    // a time, which keeps large files cheap to serve).
    while (at < end) {
        uint64_t blockEnd = std::min<uint64_t>((at | 0xff) + 1, end);
        auto base = static_cast<unsigned char>(paddingByte(at & ~uint64_t(0xff)));
        char* target = out.data() + (at - offset);
        for (uint64_t low = at & 0xff, n = blockEnd - at; n; --n, ++low)
            *target++ = char(base ^ low);
        at = blockEnd;
    }
    return out;
}

} // namespace Demo
