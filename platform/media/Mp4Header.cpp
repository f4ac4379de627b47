#include "platform/media/Mp4Header.h"

#include <algorithm>
#include <fstream>
#include <limits>

namespace MediaPlayer {

namespace {

// Far more boxes than any header holds; stops a scan of a crafted file that never ends.
constexpr int MaximumBoxes = 100000;
// An "mvhd" box is about 100 bytes; anything much larger is not one.
constexpr uint64_t MaximumMovieHeaderLength = 4096;

uint64_t readBig(const char* bytes, int count)
{
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | uint8_t(bytes[i]);
    return value;
}

bool isBoxType(std::string_view type)
{
    return std::all_of(type.begin(), type.end(),
                       [](char c) { return uint8_t(c) >= 0x20 && uint8_t(c) < 0x7f; });
}

Mp4Header::Step invalid()
{
    return {};
}

} // namespace

Mp4Header::Step Mp4Header::need(uint64_t offset, size_t length)
{
    // Asked twice for the same place: what came was all there is.
    if (m_lastNeed == offset)
        return invalid();
    m_lastNeed = offset;
    Step step;
    step.state = State::NeedBytes;
    step.offset = offset;
    step.length = length;
    return step;
}

Mp4Header::Step Mp4Header::feed(uint64_t offset, std::string_view bytes)
{
    const uint64_t end = offset + bytes.size();
    for (int box = 0; box < MaximumBoxes; ++box) {
        if (m_movieEnd && m_position >= *m_movieEnd)
            return invalid();
        if (m_position < offset || end < 8 || m_position > end - 8)
            return need(m_position, ChunkLength);
        const char* at = bytes.data() + (m_position - offset);
        const uint64_t available = end - m_position;
        uint64_t size = readBig(at, 4);
        std::string_view type(at + 4, 4);
        if (!isBoxType(type))
            return invalid();
        size_t headerLength = 8;
        bool toEnd = false;
        if (size == 1) {
            if (available < 16)
                return need(m_position, ChunkLength);
            size = readBig(at + 8, 8);
            headerLength = 16;
        } else if (size == 0) {
            toEnd = true;
        }
        if (!toEnd && size < headerLength)
            return invalid();

        if (type == "moov" && !m_movieEnd) {
            if (toEnd)
                m_movieEnd = std::numeric_limits<uint64_t>::max();
            else if (size > std::numeric_limits<uint64_t>::max() - m_position)
                return invalid();
            else
                m_movieEnd = m_position + size;
            m_position += headerLength;
            m_lastNeed.reset();
            continue;
        }
        if (m_movieEnd && type == "mvhd") {
            if (toEnd || size > MaximumMovieHeaderLength)
                return invalid();
            if (available < size)
                return need(m_position, size_t(size));
            return parseMovieHeader(std::string_view(at, size_t(size)), headerLength);
        }
        // A box that runs to the end of the file before the header was found: no header.
        if (toEnd || size > std::numeric_limits<uint64_t>::max() - m_position)
            return invalid();
        m_position += size;
        m_lastNeed.reset();
    }
    return invalid();
}

Mp4Header::Step Mp4Header::parseMovieHeader(std::string_view box, size_t headerLength)
{
    std::string_view body = box.substr(headerLength);
    if (body.empty())
        return invalid();
    uint64_t timeScale = 0;
    uint64_t duration = 0;
    bool unknown = false;
    if (body[0] == 1) {
        // Version 1: 64-bit creation and modification times and duration.
        if (body.size() < 32)
            return invalid();
        timeScale = readBig(body.data() + 20, 4);
        duration = readBig(body.data() + 24, 8);
        unknown = duration == std::numeric_limits<uint64_t>::max();
    } else if (body[0] == 0) {
        if (body.size() < 20)
            return invalid();
        timeScale = readBig(body.data() + 12, 4);
        duration = readBig(body.data() + 16, 4);
        unknown = duration == std::numeric_limits<uint32_t>::max();
    } else {
        return invalid();
    }
    if (timeScale == 0)
        return invalid();
    Step step;
    step.state = State::Found;
    if (!unknown)
        step.duration = double(duration) / double(timeScale);
    return step;
}

Mp4Header::Step Mp4Header::readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return invalid();
    file.seekg(0, std::ios::end);
    const auto fileSize = uint64_t(std::max<std::streamoff>(0, file.tellg()));
    Mp4Header scanner;
    Step step;
    step.state = State::NeedBytes;
    step.length = ChunkLength;
    std::string buffer;
    while (step.state == State::NeedBytes) {
        if (step.offset >= fileSize)
            return invalid();
        buffer.resize(size_t(std::min<uint64_t>(std::max(step.length, ChunkLength), fileSize - step.offset)));
        file.seekg(std::streamoff(step.offset));
        file.read(buffer.data(), std::streamsize(buffer.size()));
        buffer.resize(size_t(std::max<std::streamsize>(0, file.gcount())));
        file.clear();
        step = scanner.feed(step.offset, buffer);
    }
    return step;
}

} // namespace MediaPlayer
