// The crash report writer: turns the state of a crashing (or merely inspected) process into one
// report file. crash_writer_init gathers at a healthy time everything that can be known in
// advance (system, machine, application and process facts); crash_writer_write_report then runs
// in a fatal-signal handler or for a live report: it parks every other thread, walks each
// thread's frame-pointer chain, names return addresses from the image list, dumps the crashed
// thread's registers, and lists the images, the uncaught exception and the signal.
//
// Under the file's byte limit the report stays one valid message: the small required sections
// and the signal and exception come first, the image list's size is reserved by a dry run, and a
// thread, frame or image is written only when its whole size (learned by a dry run) still fits.
// The crashed thread is written first so that it is the one that never misses out.
#pragma once

#include "platform/system/AsyncSafe.h"
#include "platform/system/CrashProcessFacts.h"
#include "platform/system/ImageList.h"
#include "platform/system/MachineContext.h"

#include <csignal>
#include <cstddef>
#include <cstdint>

namespace Foundation {
class Exception;
}

// The most frames written for one thread or one exception.
inline constexpr size_t CrashMaxFrames = 512;
// The byte limit of every report file.
inline constexpr uint64_t CrashReportFileLimit = 65536;

struct crash_writer {
    bool user_requested;
    char os_version[128];
    char os_build[256];
    char model[64];
    uint64_t cpu_type;
    uint64_t cpu_subtype;
    uint32_t processor_count;
    uint32_t logical_processor_count;
    char identifier[256];
    char version[128];
    System::CrashProcessFacts process;
    bool native;
    // How long other threads get to park before the report goes on without their registers.
    int parking_timeout_ms;
    struct {
        bool has_exception;
        char* name;
        char* reason;
        uintptr_t* call_stack;
        size_t call_stack_count;
    } uncaught_exception;
};

// Fills the writer (it allocates and reads files: never in a signal handler) and prepares the
// crash-time layer (thread parking, reads of the process's memory). Answers 0.
int crash_writer_init(crash_writer* writer, const char* identifier, const char* version, bool userRequested);
// Records an uncaught exception for the report; at most once per writer.
void zvcrash_log_writer_set_exception(crash_writer* writer, const Foundation::Exception& exception);
void zvcrash_log_writer_set_exception_info(crash_writer* writer, const char* name, const char* reason,
                                           const uintptr_t* callStack, size_t count);

// Writes the report; `context` holds the crashed thread's registers when it is the calling
// thread (a signal's, or captured), and is null for a report of another thread, which then
// leaves the calling thread out. Async-signal-safe. Answers 0.
int crash_writer_write_report(crash_writer* writer, pid_t crashedThread, image_list* images, async_file* file,
                              const siginfo_t* signal, const crash_machine_context* context);
// Captures the calling thread's registers as they are at the call and writes a report with it as
// the crashed thread; its first frame is the return point in the caller.
extern "C" int crash_writer_write_current_thread(crash_writer* writer, image_list* images, async_file* file,
                                                 const siginfo_t* signal);
int crash_writer_close(crash_writer* writer);
void crash_writer_free(crash_writer* writer);
