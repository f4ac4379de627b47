// The application's word that a run of its first catalogue update failed ("firstBaseUpdateFailed",
// posted while no update has ever succeeded), as the shell's jobs hear it: they end at once
// instead of waiting out their time, with a reason a person can act on. When no settings
// document ever arrived (the server refused the connection, answered with an error, or sent
// something else), the reason names the settings address and what asking it again answers.
//
//     m_observer = FirstUpdateFailure::observe([weakSelf](const std::string& reason) {
//         if (auto self = weakSelf.lock()) self->fail(reason);
//     });
#pragma once

#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <string>

class FirstUpdateFailure {
public:
    using Listener = std::function<void(const std::string& reason)>;

    // Calls `failed` (main thread) with the reason each time the notification is posted.
    static Foundation::NotificationCenter::Observer observe(Listener failed);
    // Why the first update failed, as far as the shell can tell now. Main thread; when no settings
    // were received it asks the settings address once more (a few seconds at most).
    static std::string reason();
};
