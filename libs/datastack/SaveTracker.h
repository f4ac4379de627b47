// Internal to the data stack: counts the save requests still under way (from the moment a save
// or block save is asked for until its completion has run on the main queue), so clean-up can
// let them finish before it drops the contexts they need.
#pragma once

#include <cstddef>
#include <memory>

namespace DS {

class SaveTracker {
public:
    // The request counts as under way while any copy of the token lives.
    static std::shared_ptr<void> begin();
    static size_t outstanding();
    // Waits until no request is under way (on the main thread by running the main loop, which
    // their main-queue steps and completions need); false when `seconds` passed first.
    static bool drain(double seconds);
};

} // namespace DS
