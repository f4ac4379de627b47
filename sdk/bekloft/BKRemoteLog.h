// The session log on disk, written and read with file descriptors only, so that the crash
// handlers can put a session's log into a crash report without heap memory or locks.
//
// A session's log is two files in "<cache>/logs": "<session>.ulog", an array 32 header (dd and
// the count of every entry of the session) followed by the entry bytes not yet compressed, and
// "<session>.zlog", complete zlib streams each holding one 64 KiB chunk (or a whole multiple of
// it when one entry spans more) cut from the front of the uncompressed part. Inflating the
// streams in order and appending the .ulog's bytes after its header gives the session's entries.
// An entry is a map of 2 pairs: "Time" (int 32 seconds) and "Message" (raw).
//
// The upload form (bk_write_log_to_fd) is one raw 32 holding the .ulog's header, the whole .zlog
// and the rest of the .ulog. A delivered file is marked "sent" in place: its first 5 bytes become
// "sent" and a zero byte, so a marked log is never read again, only deleted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <sys/types.h>

inline constexpr size_t BKRemoteLogPathSize = 1024;
inline constexpr size_t BKRemoteLogChunkSize = 65536;

// The manager's open session log.
struct bk_remote_log {
    char path[BKRemoteLogPathSize]; // the session's log path, without extension
    int32_t path_set;               // 0 when the path was built, -1 when it did not fit
    int uncompressed_file;          // the open .ulog, -1 when none
    int32_t count;                  // entries written in the session
    off_t data_offset;              // where entry bytes begin in the .ulog (5)
    off_t end_offset;               // the .ulog's current end
};

// "<cache>/logs/<session>" into the buffer; -1 when the size is below the two texts plus 12.
int bk_log_path(char* buffer, size_t size, const char* cacheDirectory, const char* session);

// Creates the "logs" folder (0755), sets no file and count 0, builds the path.
void bk_remote_log_init(bk_remote_log* log, const char* cacheDirectory, const char* session);
// Starts a fresh .ulog holding only the header with the record's count; 0 or -1.
int bk_remote_log_open(bk_remote_log* log);
void bk_remote_log_close(bk_remote_log* log);
// Appends entry bytes, compressing the uncompressed part whenever it reaches a chunk. 0 on
// success, 9 when no file is open, -1 when the compression failed: the .zlog is then cut back to
// where it was and the whole entry stays in the .ulog, so the files and the count still agree.
int bk_remote_log_append(bk_remote_log* log, const void* bytes, size_t length);
// Packs one entry and appends it; the append's result, or the error number when memory for the
// entry cannot be had.
int bk_remote_log_write_entry(bk_remote_log* log, std::string_view text, int32_t time);

// Compresses the source from its position to its end into one zlib stream appended to the
// destination; 0 or -1.
int bk_deflate_fd(int source, int destination);
// Writes the session's upload form at the destination's position; 0 or -1. `bytesWritten`
// (optional) gets the bytes written, header included, or -1 when a step failed after the start.
// In a hurry, a log with a compressed part is skipped.
int bk_write_log_to_fd(const char* cacheDirectory, const char* session, int destination, bool inAHurry,
                       int32_t* bytesWritten);
// Whether the session's log reads back as one MessagePack array: the .ulog's header, the .zlog's
// streams inflated in order, then the rest of the .ulog, checked as they stream by (nothing of the
// log is kept in memory). False when there is no .ulog. Not for crash time: it allocates.
bool bk_log_unpacks(const char* cacheDirectory, const char* session);
void bk_mark_log_sent(const char* cacheDirectory, const char* session);
void bk_mark_file_sent(const char* path);
// True when the file cannot be opened, has fewer than 5 bytes, or does not start with the marker.
bool bk_file_is_unsent(const char* path);
// Copies the source from its position to its end in 512-byte pieces: the bytes copied, 0 for an
// empty source, -1 on a failed read or write.
ssize_t bk_copy_fd(int destination, int source);

// One system-log message (notice level); 0.
int bk_console_log(const char* text);
// One standard-error line "<date> <process>[<pid>:<thread>] <text>" when a debugger is attached;
// 0 or the error number.
int bk_stderr_log(const char* text, double date, uint64_t threadNumber);
// Whether the process is being traced (/proc/self/status shows a TracerPid).
bool bk_am_i_being_debugged();
