// A file or folder made unwritable for real while it is held, for the tests of what a store that
// cannot be written does. Permission bits do not bind a superuser, as tests here run, so a
// superuser's path is made immutable (the file system then refuses every write, a superuser's
// too, with EPERM, as a read-only mount refuses with EROFS); anyone else's loses its write bits.
// The path is made writable again when the holder goes.
//
//     Testing::UnwritablePath locked(storePath);
//     if (!locked)
//         GTEST_SKIP() << locked.why();
#pragma once

#include <string>

namespace Testing {

class UnwritablePath {
public:
    explicit UnwritablePath(std::string path);
    ~UnwritablePath();
    UnwritablePath(const UnwritablePath&) = delete;
    UnwritablePath& operator=(const UnwritablePath&) = delete;

    explicit operator bool() const { return m_locked; }
    // Why the path could not be made unwritable (a file system without immutable files).
    const std::string& why() const { return m_why; }

private:
    std::string m_path;
    bool m_locked = false;
    bool m_immutable = false;
    unsigned m_mode = 0;
    std::string m_why;
};

// The process's file size limit (RLIMIT_FSIZE) lowered to `bytes` while it is held, with SIGXFSZ
// ignored, so that a write past it fails with EFBIG as a full device's fails with ENOSPC.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long m_current = 0;
    unsigned long long m_maximum = 0;
    void (*m_handler)(int) = nullptr;
};

} // namespace Testing
