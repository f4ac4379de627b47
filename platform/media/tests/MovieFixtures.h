// Small MP4 files for the player's tests: box by box, so each test shows the layout it is
// about (where "moov" sits, which "mvhd" version, what is broken).
#pragma once

#include "testing/TestEnvironment.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace MovieFixtures {

inline std::string bigEndian(uint64_t value, int bytes)
{
    std::string out;
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(char((value >> shift) & 0xff));
    return out;
}

inline std::string box(const std::string& type, const std::string& body)
{
    return bigEndian(8 + body.size(), 4) + type + body;
}

inline std::string fileType()
{
    return box("ftyp", "isom" + bigEndian(0x200, 4) + "isomiso2avc1mp41");
}

// A whole "mvhd" box.
inline std::string movieHeader(int version, uint32_t timeScale, uint64_t duration)
{
    std::string body = bigEndian(uint64_t(version) << 24, 4);
    if (version == 1)
        body += bigEndian(0, 8) + bigEndian(0, 8) + bigEndian(timeScale, 4) + bigEndian(duration, 8);
    else
        body += bigEndian(0, 4) + bigEndian(0, 4) + bigEndian(timeScale, 4) + bigEndian(duration, 4);
    body += bigEndian(0x00010000, 4) + std::string("\x01\x00", 2) + std::string(10, '\0');
    body += std::string(36, '\0') + std::string(24, '\0') + bigEndian(2, 4);
    return box("mvhd", body);
}

// ftyp, moov with an mvhd of the duration in milliseconds, then a little media.
inline std::string movie(double seconds)
{
    return fileType() + box("moov", movieHeader(0, 1000, uint64_t(seconds * 1000))) +
           box("mdat", std::string(4096, '\x5a'));
}

inline std::string writeFile(const std::string& name, const std::string& bytes)
{
    std::string path = Testing::TestEnvironment::makeTempDir("movies") + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

} // namespace MovieFixtures
