// How a crash file leaves the device. At take-off the SDK writes the token's digest to
// "app_token_sha1.mpack" and, when the crash-time upload is switched on, resolves the service's
// per-token host and makes a socket. A crash handler then sends the crash file over that socket
// as one hand-written HTTP POST, with system calls and stack buffers only; the file is marked
// "sent" when the service answers "200 OK". A file that did not go out is moved into
// "old_crashes" at the next launch and uploaded over https with the other files.
//
// The crash-time upload is plain HTTP, so the file (which holds the application token, device
// identifiers and the session log) would cross the network in the clear: it is off unless the
// crash-upload setting names a plain-http service, which only the demo and tests do. Otherwise
// every crash waits for the next launch.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

inline constexpr const char* BKTokenDigestFileName = "app_token_sha1.mpack";
inline constexpr const char* BKOldCrashesFolderName = "old_crashes";

// The crash-upload setting: true when the service takes crash files over plain HTTP (port 80,
// or the host table's port for the service's name). Off by default.
void bk_set_crash_upload_over_http(bool enabled);
bool bk_crash_upload_over_http();

// Prepares the crash-time upload on a global queue of default priority and returns.
void bk_prepare_crash_upload(const std::optional<std::string>& applicationToken);
// The same, on the calling thread.
void bk_prepare_crash_upload_now(const std::optional<std::string>& applicationToken);

// Whether a socket waits for the crash-time upload.
bool bk_crash_upload_ready();

// One delivery attempt of the open crash file (crash time): 0 when the service accepted it,
// else -1. The socket is closed and forgotten whatever happens, so a process tries once.
int bk_send_crash_file(int fd, const char* cachePath);

// What the reply scanner keeps across the pieces it reads: the status line is judged in the
// first piece; reading ends at the blank line that closes the header block.
struct bk_reply_scanner {
    bool status_seen;
    bool accepted;
    bool header_end_seen;
    bool done;
};
void bk_scan_reply(bk_reply_scanner* scanner, const char* piece, size_t length);

// Moves "backtrace.mpack" into "old_crashes" as "<new UUID>.crash.mpack"; a missing file is no
// error.
void bk_archive_crash_file();
// Archives, then hands each unsent crash file of "old_crashes" to `sendOldCrashReport` (the
// session manager's upload, which deletes it once accepted) and deletes the marked ones.
void bk_send_old_crash_reports(const std::function<void(const std::string& path)>& sendOldCrashReport);
