// The application's word that a run of its first catalogue update failed ("firstBaseUpdateFailed",
// posted while no update has ever succeeded), as the shell's jobs hear it: they end at once
// instead of waiting out their time, with a reason a person can act on. When no settings
// document ever arrived (the server refused the connection, answered with an error, or sent
// something else), the reason names the settings address and what it answers: by default the
// address is asked once more on the spot; the shell, which already asks the server --server
// names (ServerCheck), answers from that question instead (setSettingsAnswer), so that nothing
// waits on the main thread for a server that says nothing.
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
    // Finds what the settings address answers (a network error's text, or what is wrong with the
    // answer) and hands it to `answered` on the main thread, now or later.
    using SettingsAnswer =
        std::function<void(const std::string& address, std::function<void(const std::string&)> answered)>;
    // What is said of an answer that is no HTTP at all.
    static constexpr const char* UnreadableAnswer = "its answer could not be read (it is no HTTP answer)";

    // Calls `failed` (main thread) with the reason each time the notification is posted: at once
    // when the settings arrived, else once what the settings address answers is known.
    static Foundation::NotificationCenter::Observer observe(Listener failed);
    // How the reason learns what the settings address answers (nothing: the address asked again
    // on the spot, a few seconds at most). Main thread.
    static void setSettingsAnswer(SettingsAnswer answer);
    // What the settings address answers when asked now (a few seconds at most). Main thread or any.
    static std::string askSettings(const std::string& address);
};
