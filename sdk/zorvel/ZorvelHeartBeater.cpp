#include "sdk/zorvel/ZorvelHeartBeater.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

#include <mutex>

namespace {

struct HeartBeaterShared {
    std::mutex mutex;
    std::shared_ptr<ZorvelHeartBeater> beater;
};

HeartBeaterShared& sharedHeartBeater()
{
    static Foundation::NoDestructor<HeartBeaterShared> s_shared;
    return *s_shared;
}

} // namespace

std::shared_ptr<ZorvelHeartBeater> ZorvelHeartBeater::createAndStartInstance(double interval)
{
    std::lock_guard lock(sharedHeartBeater().mutex);
    if (!sharedHeartBeater().beater) {
        sharedHeartBeater().beater = std::make_shared<ZorvelHeartBeater>();
        sharedHeartBeater().beater->start(interval);
    }
    return sharedHeartBeater().beater;
}

std::shared_ptr<ZorvelHeartBeater> ZorvelHeartBeater::instance()
{
    std::lock_guard lock(sharedHeartBeater().mutex);
    return sharedHeartBeater().beater;
}

ZorvelHeartBeater::~ZorvelHeartBeater()
{
    if (m_timer)
        m_timer->invalidate();
}

void ZorvelHeartBeater::start(double interval)
{
    if (m_timer)
        m_timer->invalidate();
    // The timer holds the beater weakly: a beater that is let go stops beating.
    std::weak_ptr<ZorvelHeartBeater> weak = weakSelf<ZorvelHeartBeater>();
    m_timer = Foundation::Timer::scheduled(interval, true, [weak](Foundation::Timer&) {
        if (auto beater = weak.lock())
            beater->heartBeat();
    });
}

void ZorvelHeartBeater::heartBeat()
{
    Foundation::NotificationCenter::defaultCenter().post(ZorvelHeartBeatNotification);
}
