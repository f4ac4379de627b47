// The app home as the shell opens it for a run: made when missing, checked as the self-check
// checks a sandbox (a folder, with its standard folders, that files can be written in), set as
// the application's sandbox, and held by this process alone for as long as it lives.
//
// The hold is a lock on the file "kelmora.lock" in the home, which names the process holding
// it: a second shell on the same home is refused, naming the first one. The system drops the
// lock with its process, so the file that a process killed leaves behind blocks nobody.
//
//     std::string error;
//     auto home = AppHome::open(path, &error);
//     if (!home) // print "kelmora: <error>", exit with 1
#pragma once

#include <memory>
#include <string>

class AppHome {
    struct Key {};

public:
    static constexpr const char* LockFileName = "kelmora.lock";

    // The home opened, locked and set as the sandbox; nothing (with a line naming the home and
    // the cause in `error`) when it cannot be used or another process holds it.
    static std::unique_ptr<AppHome> open(const std::string& path, std::string* error);
    // Made by open only.
    AppHome(Key, std::string path, int lock) : m_path(std::move(path)), m_lock(lock) {}
    ~AppHome();
    AppHome(const AppHome&) = delete;
    AppHome& operator=(const AppHome&) = delete;

    // The home's absolute path.
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    int m_lock = -1;
};
