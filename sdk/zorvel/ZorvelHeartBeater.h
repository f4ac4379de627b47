// A repeating timer on the run loop that started it, posting "ZorvelHeartBeatNotification"
// (no sender, no user info) at each beat. The agent's start makes the one heart-beater of the
// process with a 1.0 second beat on the main run loop; the vendor's ad object listens to it.
#pragma once

#include "platform/foundation/Object.h"

#include <memory>

namespace Foundation {
class Timer;
}

inline constexpr const char* ZorvelHeartBeatNotification = "ZorvelHeartBeatNotification";

class ZorvelHeartBeater : public Foundation::Named<ZorvelHeartBeater, "ZorvelHeartBeater"> {
public:
    // Creates and starts it on the first call (in the current run loop); answers it on every call.
    static std::shared_ptr<ZorvelHeartBeater> createAndStartInstance(double interval);
    static std::shared_ptr<ZorvelHeartBeater> instance();

    ZorvelHeartBeater() = default;
    ~ZorvelHeartBeater() override;

    // Schedules the repeating timer in the current run loop.
    void start(double interval);
    void heartBeat();

private:
    std::shared_ptr<Foundation::Timer> m_timer;
};
