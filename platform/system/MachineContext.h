// The registers of one thread as crash-time code keeps them: the 21 general registers of
// x86-64 in the order reports list them (rax rbx rcx rdx rdi rsi rbp rsp r8-r15 rip rflags cs fs
// gs), taken from a signal's ucontext, from a parked thread, or captured on the spot.
#pragma once

#include <cstdint>
#include <ucontext.h>

enum crash_register : int {
    CRASH_REG_RAX,
    CRASH_REG_RBX,
    CRASH_REG_RCX,
    CRASH_REG_RDX,
    CRASH_REG_RDI,
    CRASH_REG_RSI,
    CRASH_REG_RBP,
    CRASH_REG_RSP,
    CRASH_REG_R8,
    CRASH_REG_R9,
    CRASH_REG_R10,
    CRASH_REG_R11,
    CRASH_REG_R12,
    CRASH_REG_R13,
    CRASH_REG_R14,
    CRASH_REG_R15,
    CRASH_REG_RIP,
    CRASH_REG_RFLAGS,
    CRASH_REG_CS,
    CRASH_REG_FS,
    CRASH_REG_GS,
    CRASH_REG_COUNT
};

struct crash_machine_context {
    uint64_t regs[CRASH_REG_COUNT];
};

// Copies the general registers of a signal's context; async-signal-safe.
void crash_context_from_ucontext(const ucontext_t* context, crash_machine_context* out);

// "rax" ... "gs"; any other number is a programming error and aborts.
const char* frame_reg_name(int regnum);
