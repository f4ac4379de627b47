// A stack walk along the frame-pointer chain of x86-64 code (every frame saves the caller's rbp
// at [rbp] and the return address at [rbp + 8]), over a thread's saved registers. The first step
// gives the context's own instruction pointer; each later step takes one frame record, read
// through async_read_memory_span, so a damaged chain ends the walk instead of faulting. The
// cursor reads the stack a window at a time and keeps the window: records lie close together, so
// the next steps and the search below mostly need no read of their own. Async-signal-safe.
//
// The C library keeps no frame pointers and may use rbp for anything, so a thread stopped inside
// it can hold an rbp that leads nowhere. Given a code check, the walk accepts only records whose
// return address is code, and when the first record read through rbp is not one, it looks for the
// nearest record on the stack above rsp instead (a saved frame pointer just above it, beside a
// return address) and follows the chain from there. Likewise, when a later link of the chain
// leads nowhere (a record found by the search belonged to such code), it searches on from just
// above the last good record.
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

// Whether an address lies in code of a loaded image (the writer asks its image list).
using frame_code_check = bool (*)(uint64_t address, void* context);

struct frame_cursor {
    bool first_frame;
    // The registers being walked: the caller's, or the embedded copy.
    const crash_machine_context* context;
    // The last frame record read (the caller's frame pointer and the return address beside
    // it); both 0 before the first real step.
    uint64_t frame_pointer;
    uint64_t return_address;
    // Where that record lies on the stack (0 before the first).
    uint64_t record_address;
    crash_machine_context embedded;
    frame_code_check is_code;
    void* is_code_context;
    // The stack bytes from window_start to window_end, as last read.
    uint64_t window_start;
    uint64_t window_end;
    alignas(8) uint8_t window[1024];
};

// "No error", "Unknown error", "No frames are available", "Corrupted frame", "Operation not
// supported", "Invalid argument", "Internal error", "Invalid register"; "Unhandled error code"
// for anything else.
const char* frame_strerror(int code);

int frame_cursor_init(frame_cursor* cursor, const crash_machine_context* context);
// Whether the bytes just before `address` end a call instruction (a direct call, or an indirect
// one through a register or memory), as they do before every return address. A code check can
// ask it to refuse code addresses that lie on the stack for other reasons (function pointers).
// Reads through async_read_memory; async-signal-safe.
bool frame_follows_call(uint64_t address);
// Makes the walk check return addresses (and search the stack when rbp leads nowhere).
void frame_cursor_set_code_check(frame_cursor* cursor, frame_code_check check, void* context);
// Over the registers a parked thread saved (System::suspendThreads); 6 when it did not park.
int frame_cursor_thread_init(frame_cursor* cursor, pid_t thread);
// 0, 2 at the normal end of the chain (a frame pointer of 0), 3 for a record that cannot be read
// or a chain that does not climb.
int frame_cursor_next(frame_cursor* cursor);
// Before the first record only the context's registers, after it only the instruction pointer
// (the record's return address); 4 for anything else.
int frame_cursor_get_reg(const frame_cursor* cursor, int regnum, uint64_t* value);
