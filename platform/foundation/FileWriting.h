// Writing files by hand, for code that cannot go through Data (archive extraction, copies) or
// that Data itself uses: every byte of a buffer to a file descriptor, and the atomic
// replacement of a file's contents.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

namespace Foundation {

// Writes every byte, going on after partial writes and interrupted calls. False when a write
// fails (errno tells why) or makes no progress.
bool writeAll(int fd, const void* bytes, size_t length);

// Replaces the file's contents so that a reader sees the old bytes or the new, never a part:
// the bytes go to a flushed temporary file beside it, which gets `permissions` and is renamed
// over it, and the rename is flushed too. `beforeRename` (for tests) sees the temporary file's
// path first. False, with nothing left behind, when any step fails.
bool replaceFile(const std::string& path, const void* bytes, size_t length, mode_t permissions,
                 const std::function<void(const std::string&)>& beforeRename = {});

// The same replacement without the flushes, for a cache's entries: a reader still sees the old
// bytes or the new whole, but after a crash of the machine the newest entries may be missing or
// unreadable, which the cache takes as misses and fetches again. Flushing costs a cache write
// two trips to the disk, on whichever thread stores the entry.
bool replaceCacheFile(const std::string& path, const void* bytes, size_t length, mode_t permissions);

} // namespace Foundation
