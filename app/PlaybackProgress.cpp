#include "app/PlaybackProgress.h"

#include "libs/datastack/EntityOperations.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace {

struct Sequence {
    std::mutex mutex;
    uint64_t lastAsked = 0;
    // Per object (its URI): the number of the latest save that wrote it.
    std::map<std::string, uint64_t> lastWritten;
};

Sequence& sequence()
{
    static Sequence s_sequence;
    return s_sequence;
}

} // namespace

void PlaybackProgress::save(const std::shared_ptr<CoreData::ManagedObject>& object, double currentTime,
                            double duration)
{
    if (!object || !(duration > 0))
        return;
    DataStack::saveWithBlock(saveBlock(object, float(currentTime / duration), currentTime));
}

DataStack::WorkBlock PlaybackProgress::saveBlock(const std::shared_ptr<CoreData::ManagedObject>& object,
                                                 float fraction, double currentTime)
{
    uint64_t number;
    {
        Sequence& s = sequence();
        std::lock_guard lock(s.mutex);
        number = ++s.lastAsked;
    }
    return [object, fraction, currentTime, number](const DataStack::Context& context) {
        // The object as the save's context sees it (DS_inContext).
        auto saved = DS::EntityOperations::inContext(object, context);
        if (!saved)
            return;
        {
            Sequence& s = sequence();
            std::lock_guard lock(s.mutex);
            uint64_t& written = s.lastWritten[saved->objectID()->URIRepresentation()];
            if (written > number)
                return;
            written = number;
        }
        saved->setValueForKey("playbackProgress", fraction);
        if (fraction == 1.0f)
            saved->setValueForKey("initialPlaybackTime", 0);
        else
            saved->setValueForKey("initialPlaybackTime", currentTime);
    };
}
