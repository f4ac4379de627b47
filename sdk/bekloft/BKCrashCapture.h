// The SDK's crash handlers and the crash file they write. Installing them (at take-off, or again
// through the option that reinstalls them) catches six fatal signals and SIGTRAP on an alternate
// stack and the platform's uncaught-exception hook, keeping whatever handlers the application had
// before so that a crash still reaches them once. On a crash the handler writes "backtrace.mpack"
// in the SDK cache folder: one MessagePack map of four pairs shaped like an event queue file,
// whose "events" are the crash (every thread's frames, the crash's registers, the loaded images)
// and the session's end with its log. Then it tries the crash-time upload (BKCrashUpload.h) and
// lets the process die by its signal.
//
// Everything that runs after a crash uses only file descriptors, the stack, static storage and
// system calls, through the platform's crash-time layer (thread parking, safe reads, the image
// list, frame walks); the exception handler may also read the exception object.
#pragma once

#include "platform/system/MachineContext.h"

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace Foundation {
class Exception;
}

// The crash file's name in the SDK cache folder.
inline constexpr const char* BKCrashFileName = "backtrace.mpack";
// Room for the return addresses of one thread, and the byte size of the signal stack.
inline constexpr size_t BKMaxFrames = 128;
inline constexpr size_t BKAlternateStackSize = 0x20000;
// Crash-time paths and lines.
inline constexpr size_t BKCrashPathSize = 1024;
inline constexpr size_t BKCrashLineSize = 1024;

// Installs the handlers (see above); logs "Bekloft: Crash Handlers are installed". Healthy times
// only: it also brings the image list up to date and prepares thread parking.
void bk_install_crash_handlers();
// The six fatal signals and SIGTRAP go back to the default action.
void bk_reset_crash_handlers();
void bk_signal_handler(int signal, siginfo_t* info, void* context);
void bk_exception_handler(const Foundation::Exception& exception);

// Creates or truncates the crash file (mode 0644) and writes it up to the key "stacktrace": the
// start data, "events", an array of 2 and the crash event's first eight pairs (13 announced).
// The descriptor, or -1.
int bk_open_crash_file(const char* path);
// The "stacktrace" map: one pair per thread (name → frame lines) and "primary_thread" naming the
// calling (crashing) thread. A thread without a name of its own is "Thread <index in the list>";
// every key is unique, a repeated name getting " (Thread <index>)" after it. The crashing thread's frames are
// `addresses` when given, else a walk from `crashContext` when given, else from its own registers; other
// threads are parked and walked from their saved registers.
void bk_write_stack_traces(int fd, const uintptr_t* addresses, size_t count,
                           const crash_machine_context* crashContext);
// The walk of one thread along its frame pointers: the first address is the registers' own
// instruction pointer, then each return address minus 1 (inside its call). With `context` it
// walks those registers; else the calling thread walks itself (its own frame left out), and any
// other thread is walked from the registers it saved when parked (nothing when it did not park).
// Answers the count kept, without trailing zeros.
size_t bk_backtrace(pid_t thread, const crash_machine_context* context, uintptr_t* buffer, size_t capacity);

// One address's place: the image that holds it, the nearest function symbol at or below it and
// the distance from it. `image_path` points into the image list (null when no image holds the
// address); `symbol_name` is empty when no symbol was found.
struct bk_symbol_info {
    uintptr_t address;
    const char* image_path;
    uintptr_t image_header;
    char symbol_name[256];
    uint64_t distance;
};
void bk_lookup_symbol(bk_symbol_info* info);

// An array header and one frame line per address.
bool bk_write_frames(int fd, const uintptr_t* addresses, size_t count);
// An array header and one image line per loaded image, in load order.
bool bk_write_image_list(int fd);
// The register map: the 21 general registers as uint 64, then "trapno", "err" and "cr2".
bool bk_write_register_state(int fd, const crash_machine_context* registers, uint64_t trapno, uint64_t err,
                             uint64_t cr2);
// The session_end event (9 pairs) and its "log": the log's upload form, or an empty array when
// nothing of it could be written. A written log and the session are marked sent.
bool bk_write_session_end_and_log(int fd);

// The text routines of the crash path (no heap). A frame line: index in 4 columns, the image's
// file name in 36, "0x" and 16 hex digits, " ", the symbol without one leading "_" (or " " when
// none), " + " and the distance. An image line: "0x<header> - 0x<end> <file name> <processor>
// <<uuid>> <path>". Both answer the line's length (cut to `size` - 1).
size_t bk_format_frame_line(char* buffer, size_t size, size_t index, const char* imagePath, uint64_t address,
                            const char* symbol, uint64_t distance);
size_t bk_format_image_line(char* buffer, size_t size, uint64_t header, uint64_t end, const char* path,
                            const char* processor, const uint8_t* uuid, size_t uuidLength);
// "x86_64" for x86-64, the ARM names by subtype, "" for anything else (the image list's
// processor numbering).
const char* bk_processor_name(uint64_t cpuType, uint64_t cpuSubtype);
// The length of the text up to its first 0, CR or LF.
size_t bk_line_length(const char* text);
