// A stack walk along the frame-pointer chain of x86-64 code (every frame saves the caller's rbp
// at [rbp] and the return address at [rbp + 8]), over a thread's saved registers. The first step
// gives the context's own instruction pointer; each later step reads one frame record through
// async_read_memory, so a damaged chain ends the walk instead of faulting. Async-signal-safe.
#pragma once

#include "platform/system/MachineContext.h"

#include <cstdint>
#include <sys/types.h>

enum frame_result : int {
    FRAME_ESUCCESS = 0,
    FRAME_EUNKNOWN = 1,
    FRAME_ENOFRAME = 2,
    FRAME_EBADFRAME = 3,
    FRAME_ENOTSUP = 4,
    FRAME_EINVAL = 5,
    FRAME_EINTERNAL = 6,
    FRAME_EBADREG = 7,
};

struct frame_cursor {
    bool first_frame;
    // The registers being walked: the caller's, or the embedded copy.
    const crash_machine_context* context;
    // The last frame record read (the caller's frame pointer and the return address beside
    // it); both 0 before the first real step.
    uint64_t frame_pointer;
    uint64_t return_address;
    crash_machine_context embedded;
};

// "No error", "Unknown error", "No frames are available", "Corrupted frame", "Operation not
// supported", "Invalid argument", "Internal error", "Invalid register"; "Unhandled error code"
// for anything else.
const char* frame_strerror(int code);

int frame_cursor_init(frame_cursor* cursor, const crash_machine_context* context);
// Over the registers a parked thread saved (System::suspendThreads); 6 when it did not park.
int frame_cursor_thread_init(frame_cursor* cursor, pid_t thread);
// 0, 2 at the normal end of the chain (a frame pointer of 0), 3 for a record that cannot be read
// or a chain that does not climb.
int frame_cursor_next(frame_cursor* cursor);
// Before the first record only the context's registers, after it only the instruction pointer
// (the record's return address); 4 for anything else.
int frame_cursor_get_reg(const frame_cursor* cursor, int regnum, uint64_t* value);
