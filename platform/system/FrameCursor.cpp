#include "platform/system/FrameCursor.h"

#include "platform/system/AsyncSafe.h"
#include "platform/system/CrashThreads.h"

const char* frame_strerror(int code)
{
    switch (code) {
    case FRAME_ESUCCESS:
        return "No error";
    case FRAME_EUNKNOWN:
        return "Unknown error";
    case FRAME_ENOFRAME:
        return "No frames are available";
    case FRAME_EBADFRAME:
        return "Corrupted frame";
    case FRAME_ENOTSUP:
        return "Operation not supported";
    case FRAME_EINVAL:
        return "Invalid argument";
    case FRAME_EINTERNAL:
        return "Internal error";
    case FRAME_EBADREG:
        return "Invalid register";
    }
    return "Unhandled error code";
}

int frame_cursor_init(frame_cursor* cursor, const crash_machine_context* context)
{
    cursor->first_frame = true;
    cursor->context = context;
    cursor->frame_pointer = 0;
    cursor->return_address = 0;
    return FRAME_ESUCCESS;
}

int frame_cursor_thread_init(frame_cursor* cursor, pid_t thread)
{
    if (!System::parkedThreadContext(thread, &cursor->embedded))
        return FRAME_EINTERNAL;
    return frame_cursor_init(cursor, &cursor->embedded);
}

int frame_cursor_next(frame_cursor* cursor)
{
    if (cursor->first_frame) {
        cursor->first_frame = false;
        return FRAME_ESUCCESS;
    }
    uint64_t from = cursor->frame_pointer != 0 ? cursor->frame_pointer : cursor->context->regs[CRASH_REG_RBP];
    uint64_t record[2];
    if (from == 0)
        return FRAME_ENOFRAME;
    if (from % 8 != 0 || async_read_memory(from, record, sizeof record) != 0)
        return FRAME_EBADFRAME;
    if (record[0] == 0)
        return FRAME_ENOFRAME;
    // The stack grows downwards: each caller's frame lies above its callee's.
    if (record[0] <= from)
        return FRAME_EBADFRAME;
    cursor->frame_pointer = record[0];
    cursor->return_address = record[1];
    // The next step reads from the record's frame pointer; keep the one this record came from
    // climbing too.
    return FRAME_ESUCCESS;
}

int frame_cursor_get_reg(const frame_cursor* cursor, int regnum, uint64_t* value)
{
    if (cursor->frame_pointer != 0) {
        if (regnum != CRASH_REG_RIP)
            return FRAME_ENOTSUP;
        *value = cursor->return_address;
        return FRAME_ESUCCESS;
    }
    if (regnum < 0 || regnum >= CRASH_REG_COUNT)
        return FRAME_ENOTSUP;
    *value = cursor->context->regs[regnum];
    return FRAME_ESUCCESS;
}
