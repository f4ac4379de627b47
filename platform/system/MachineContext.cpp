#include "platform/system/MachineContext.h"

#include <cstdlib>

void crash_context_from_ucontext(const ucontext_t* context, crash_machine_context* out)
{
    const greg_t* g = context->uc_mcontext.gregs;
    static constexpr int order[] = {REG_RAX, REG_RBX, REG_RCX, REG_RDX, REG_RDI, REG_RSI,
                                    REG_RBP, REG_RSP, REG_R8,  REG_R9,  REG_R10, REG_R11,
                                    REG_R12, REG_R13, REG_R14, REG_R15, REG_RIP, REG_EFL};
    for (int i = 0; i < int(sizeof order / sizeof order[0]); ++i)
        out->regs[i] = uint64_t(g[order[i]]);
    // The kernel packs the selectors into one word: cs, gs, fs, then padding, 16 bits each.
    auto selectors = uint64_t(g[REG_CSGSFS]);
    out->regs[CRASH_REG_CS] = selectors & 0xffff;
    out->regs[CRASH_REG_GS] = (selectors >> 16) & 0xffff;
    out->regs[CRASH_REG_FS] = (selectors >> 32) & 0xffff;
}

const char* frame_reg_name(int regnum)
{
    static constexpr const char* names[CRASH_REG_COUNT] = {"rax", "rbx", "rcx", "rdx",    "rdi", "rsi", "rbp",
                                                           "rsp", "r8",  "r9",  "r10",    "r11", "r12", "r13",
                                                           "r14", "r15", "rip", "rflags", "cs",  "fs",  "gs"};
    if (regnum < 0 || regnum >= CRASH_REG_COUNT)
        std::abort();
    return names[regnum];
}
