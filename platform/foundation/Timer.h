// A timer that fires on a run loop: once, or repeatedly at its interval (a repeating timer
// that fell behind skips the fires it missed, as the platform's do). Invalidation is safe
// from any thread and takes the timer off every loop.
#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Foundation {

class RunLoop;

class Timer : public Object {
public:
    using Callback = std::function<void(Timer&)>;

    // Not yet scheduled; first fire `interval` seconds from now (or at fireDate).
    static std::shared_ptr<Timer> create(double interval, bool repeats, Callback callback);
    static std::shared_ptr<Timer> create(Date fireDate, double interval, bool repeats, Callback callback);
    // Created and added to the current thread's loop in the default mode.
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Callback callback);

    void invalidate();
    bool isValid() const;
    // Fires now without changing the schedule (a non-repeating timer is then invalid).
    void fire();

    Date fireDate() const;
    void setFireDate(Date date);
    double timeInterval() const { return m_interval; }
    bool repeats() const { return m_repeats; }
    Value userInfo() const;
    void setUserInfo(Value info);
    const void* target() const { return m_target; }
    void setTarget(const void* target) { m_target = target; }

    Timer(double fireMonotonic, double interval, bool repeats, Callback callback);

private:
    friend class RunLoop;
    double fireMonotonic() const;
    void attach(const std::shared_ptr<RunLoop>& loop);

    mutable std::mutex m_mutex;
    double m_fireMono;
    const double m_interval;
    const bool m_repeats;
    Callback m_callback;
    bool m_valid = true;
    bool m_firing = false;
    Value m_userInfo;
    const void* m_target = nullptr;
    std::vector<std::weak_ptr<RunLoop>> m_loops;
};

} // namespace Foundation
