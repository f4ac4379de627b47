// The application's audio session: the category that says how the application's sound mixes
// with others. A player of movies asks for playback, so sound goes on with the ring switch off.
// Nothing here makes sound; the session keeps what it was asked so callers and tests can see it.
//
//     AVFoundation::AudioSession::sharedInstance()->setCategory(AVFoundation::AudioSessionCategoryPlayback);
#pragma once

#include "platform/foundation/Error.h"

#include <memory>
#include <mutex>
#include <string>

namespace AVFoundation {

inline constexpr const char* AudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline constexpr const char* AudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
inline constexpr const char* AudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* AudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
inline constexpr const char* AudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

class AudioSession {
public:
    static std::shared_ptr<AudioSession> sharedInstance();

    // False with an error for a name that is not one of the categories above.
    bool setCategory(const std::string& category, Foundation::ErrorPtr* error = nullptr);
    // Solo ambient until set.
    std::string category() const;

private:
    mutable std::mutex m_mutex;
    std::string m_category = AudioSessionCategorySoloAmbient;
};

} // namespace AVFoundation
