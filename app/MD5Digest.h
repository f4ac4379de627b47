// The hexadecimal MD5 of a text, as the application names its downloaded video files: the file
// of a voice-over is the digest of "<artwork type>_<language id>" followed by ".mp4", so the
// download queue, playback, clean-up and the library screens all reach one file through it.
//
//     std::string name = *MD5Digest::stringFromMD5(Foundation::format("%d_%d", type, id)) + ".mp4";
#pragma once

#include <optional>
#include <string>
#include <string_view>

class MD5Digest {
public:
    // 32 lower-case hexadecimal digits of the digest of the text's UTF-8 bytes up to its first
    // NUL byte (a C string's view of it); nothing for an empty text.
    static std::optional<std::string> stringFromMD5(std::string_view text);
};
