// A repeating timer on a dispatch queue: the block runs every interval (first one interval after
// creation or restart) on the queue given at creation, with a leeway of one second. The SDK's
// flush and session logic use it. An invalidated timer never fires again.
//
//     auto timer = BKTimer::create(60, bk_sdk_queue().self<Dispatch::Queue>(), [] { flush(); });
#pragma once

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Object.h"

#include <functional>
#include <memory>
#include <mutex>

class BKTimer : public Foundation::Named<BKTimer, "BKTimer"> {
public:
    // Nothing without a queue or a block, or for an interval that is not above 0.
    static std::shared_ptr<BKTimer> create(double interval, std::shared_ptr<Dispatch::Queue> queue,
                                           std::function<void()> block);
    ~BKTimer() override;

    double interval() const;
    // Stores the interval and restarts.
    void setInterval(double interval);
    std::function<void()> block() const;
    void setBlock(std::function<void()> block);
    bool isValid() const;
    // The next firing one interval from now (only while valid).
    void restart();
    void fire();
    void invalidate();

    BKTimer() = default;

private:
    mutable std::mutex m_mutex;
    bool m_valid = false;
    std::shared_ptr<Dispatch::TimerSource> m_source;
    std::function<void()> m_block;
    double m_interval = 0;
};
