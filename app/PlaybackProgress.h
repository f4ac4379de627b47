// The watched position of an episode or a movie, as both players save it: the watched fraction
// (`playbackProgress`, a single-precision number from 0 to 1) and the restart position
// (`initialPlaybackTime`, seconds; 0 once the fraction reaches exactly 1, so the next playback
// starts from the beginning), written in a block save of the data stack.
//
// Saves are numbered when they are asked for, and a save's block writes only when no save
// asked for later has written the same object already: an older position never overwrites a
// newer one, whatever order the block saves run or finish in.
//
//     PlaybackProgress::save(episode, player->currentPlaybackTime(), player->duration());
//
// Asked for on the main thread; the blocks run on the data stack's private queues.
#pragma once

#include "libs/datastack/DataStack.h"
#include "platform/coredata/ManagedObject.h"

#include <memory>

class PlaybackProgress {
public:
    // Nothing unless the duration is above 0; the fraction is current / duration, computed in
    // double precision and narrowed to a float.
    static void save(const std::shared_ptr<CoreData::ManagedObject>& object, double currentTime,
                     double duration);

    // The work block of one save, numbered now; what save() hands to the data stack.
    static DataStack::WorkBlock saveBlock(const std::shared_ptr<CoreData::ManagedObject>& object,
                                          float fraction, double currentTime);
};
