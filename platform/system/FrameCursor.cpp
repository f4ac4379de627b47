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
    cursor->record_address = 0;
    cursor->is_code = nullptr;
    cursor->is_code_context = nullptr;
    cursor->window_start = 0;
    cursor->window_end = 0;
    return FRAME_ESUCCESS;
}

void frame_cursor_set_code_check(frame_cursor* cursor, frame_code_check check, void* context)
{
    cursor->is_code = check;
    cursor->is_code_context = context;
}

int frame_cursor_thread_init(frame_cursor* cursor, pid_t thread)
{
    if (!System::parkedThreadContext(thread, &cursor->embedded))
        return FRAME_EINTERNAL;
    return frame_cursor_init(cursor, &cursor->embedded);
}

namespace {

// How far above its own record a caller's frame may lie, and how much of the stack above rsp is
// searched for a first record.
constexpr uint64_t MaximumFrameSize = 1 << 20;
constexpr uint64_t SearchedStack = 16 * 1024;

// A record read from `at`: it must climb the stack by a plausible step and (with a code check)
// hold a return address into code. A saved frame pointer of 0 ends the chain.
int checkRecord(const frame_cursor* cursor, uint64_t at, const uint64_t record[2])
{
    if (record[0] == 0)
        return FRAME_ENOFRAME;
    // The stack grows downwards: each caller's frame lies above its callee's.
    if (record[0] <= at || record[0] - at > MaximumFrameSize)
        return FRAME_EBADFRAME;
    if (cursor->is_code != nullptr && !cursor->is_code(record[1], cursor->is_code_context))
        return FRAME_EBADFRAME;
    return FRAME_ESUCCESS;
}

// The 16 bytes at `at` from the cursor's window, which is read anew from `at` on when it does
// not hold them; false when they cannot be read, and the window then ends where the readable
// part does: the page there cannot be read.
bool windowRecord(frame_cursor* cursor, uint64_t at, uint64_t record[2])
{
    bool held = at >= cursor->window_start && cursor->window_end >= at && cursor->window_end - at >= 16;
    if (!held) {
        cursor->window_start = at;
        cursor->window_end = at + async_read_memory_span(at, cursor->window, sizeof cursor->window);
        if (cursor->window_end - at < 16)
            return false;
    }
    async_memcpy(record, cursor->window + (at - cursor->window_start), 2 * sizeof(uint64_t));
    return true;
}

// The record at `at`, which must be readable besides.
int readRecord(frame_cursor* cursor, uint64_t at, uint64_t record[2])
{
    if (at == 0)
        return FRAME_ENOFRAME;
    if (at % 8 != 0 || !windowRecord(cursor, at, record))
        return FRAME_EBADFRAME;
    return checkRecord(cursor, at, record);
}

// The nearest good record at or above `from`, within the searched stack. A record that touches
// an unreadable page cannot be read, so the search steps over the rest of that page.
int searchRecord(frame_cursor* cursor, uint64_t from, uint64_t record[2], uint64_t* found)
{
    uint64_t end = from + SearchedStack;
    for (uint64_t at = (from + 7) & ~uint64_t(7); at < end; at += 8) {
        if (!windowRecord(cursor, at, record)) {
            uint64_t nextPage = (cursor->window_end | (AsyncMinimumPageSize - 1)) + 1;
            if (nextPage <= at)
                break; // the top of the address space
            at = nextPage - 8;
            continue;
        }
        if (at != 0 && checkRecord(cursor, at, record) == FRAME_ESUCCESS) {
            *found = at;
            return FRAME_ESUCCESS;
        }
    }
    return FRAME_ENOFRAME;
}

} // namespace

int frame_cursor_next(frame_cursor* cursor)
{
    if (cursor->first_frame) {
        cursor->first_frame = false;
        return FRAME_ESUCCESS;
    }
    uint64_t record[2];
    uint64_t recordAddress = 0;
    if (cursor->frame_pointer != 0) {
        recordAddress = cursor->frame_pointer;
        int result = readRecord(cursor, recordAddress, record);
        if (result == FRAME_EBADFRAME && cursor->is_code != nullptr)
            result = searchRecord(cursor, cursor->record_address + 16, record, &recordAddress);
        if (result != FRAME_ESUCCESS)
            return result;
    } else {
        uint64_t rbp = cursor->context->regs[CRASH_REG_RBP];
        uint64_t rsp = cursor->context->regs[CRASH_REG_RSP];
        recordAddress = rbp;
        int result = readRecord(cursor, rbp, record);
        bool plausible = cursor->is_code == nullptr || (rbp >= rsp && rbp - rsp <= MaximumFrameSize);
        if (result == FRAME_ENOFRAME && plausible)
            return result;
        if (result != FRAME_ESUCCESS || !plausible) {
            if (cursor->is_code == nullptr)
                return result;
            // rbp leads nowhere: the nearest record above the stack pointer instead.
            result = searchRecord(cursor, rsp, record, &recordAddress);
            if (result != FRAME_ESUCCESS)
                return result;
        }
    }
    cursor->frame_pointer = record[0];
    cursor->return_address = record[1];
    cursor->record_address = recordAddress;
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

bool frame_follows_call(uint64_t address)
{
    uint8_t before[8];
    if (address < sizeof before ||
        async_read_memory(uintptr_t(address - sizeof before), before, sizeof before) != 0)
        return false;
    // call rel32: e8 and four bytes.
    if (before[3] == 0xe8)
        return true;
    // call r/m64: ff with a ModRM byte whose reg field is 2, then 0 to 5 more bytes (SIB and
    // displacement), so the ff lies 2 to 7 bytes back.
    for (size_t back = 2; back <= 7; ++back)
        if (before[8 - back] == 0xff && ((before[8 - back + 1] >> 3) & 7) == 2)
            return true;
    return false;
}
