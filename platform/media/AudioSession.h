// The application's audio session: the category that says how the application's sound mixes
// with others. A player of movies asks for playback, so sound goes on with the ring switch off.
// Nothing here makes sound; the session keeps what it was asked so callers and tests can see it.
// Its current route names the outputs sound would go to: the built-in speaker unless a test
// plugs in something else.
//
//     AVFoundation::AudioSession::sharedInstance()->setCategory(AVFoundation::AudioSessionCategoryPlayback);
#pragma once

#include "platform/foundation/Error.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace AVFoundation {

inline constexpr const char* AudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline constexpr const char* AudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
inline constexpr const char* AudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* AudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
inline constexpr const char* AudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

// Output port types of a route.
inline constexpr const char* AudioSessionPortBuiltInSpeaker = "Speaker";
inline constexpr const char* AudioSessionPortBuiltInReceiver = "Receiver";
inline constexpr const char* AudioSessionPortHeadphones = "Headphones";
inline constexpr const char* AudioSessionPortLineOut = "LineOut";
inline constexpr const char* AudioSessionPortHDMI = "HDMI";

// One output of a route: its port type.
struct AudioSessionPortDescription {
    std::string portType;
};

struct AudioSessionRouteDescription {
    std::vector<AudioSessionPortDescription> outputs;
};

class AudioSession {
public:
    static std::shared_ptr<AudioSession> sharedInstance();

    // False with an error for a name that is not one of the categories above.
    bool setCategory(const std::string& category, Foundation::ErrorPtr* error = nullptr);
    // Solo ambient until set.
    std::string category() const;

    AudioSessionRouteDescription currentRoute() const;
    // What the route is from now on (tests plug headphones in, or take every output away).
    void setCurrentRoute(AudioSessionRouteDescription route);

private:
    mutable std::mutex m_mutex;
    std::string m_category = AudioSessionCategorySoloAmbient;
    AudioSessionRouteDescription m_route{{{AudioSessionPortBuiltInSpeaker}}};
};

} // namespace AVFoundation
