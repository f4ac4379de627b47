#include "testing/CrashFaults.h"

#include "platform/foundation/Exception.h"

#include <csignal>
#include <cstdlib>
#include <thread>

extern "C" {

__attribute__((noinline)) void fault_null_dereference()
{
    asm volatile("movl $1, 0" ::: "memory");
}

__attribute__((noinline)) void fault_illegal_instruction()
{
    asm volatile("ud2");
}

__attribute__((noinline)) void fault_divide_by_zero()
{
    asm volatile("xorl %%ecx, %%ecx\n\tmovl $1, %%eax\n\tcltd\n\tidivl %%ecx" ::: "eax", "ecx", "edx");
}

__attribute__((noinline)) void fault_breakpoint()
{
    asm volatile("int3");
}

__attribute__((noinline)) void fault_abort()
{
    std::abort();
}

__attribute__((noinline, no_sanitize("address", "undefined"))) int fault_overflow(int depth)
{
    volatile char pad[256];
    pad[0] = char(depth);
    // Never true: it only keeps the compiler from seeing a recursion without end.
    if (pad[0] == 1 && depth < 0)
        return 0;
    return fault_overflow(depth + 1) + pad[0];
}

__attribute__((noinline)) void fault_stack_overflow()
{
    fault_overflow(0);
}

__attribute__((noinline)) void fault_on_second_thread()
{
    std::thread([] { fault_null_dereference(); }).join();
}

__attribute__((noinline)) void fault_raise_exception()
{
    Foundation::Exception::raise("NSInvalidArgumentException", "no such show");
}

__attribute__((noinline)) void fault_uncaught_exception()
{
    std::thread([] { fault_raise_exception(); }).join();
}
}

namespace Testing {

std::vector<CrashFault> crashFaults()
{
    return {
        {"null dereference", fault_null_dereference, SIGSEGV, "SIGSEGV", "SEGV_MAPERR",
         "fault_null_dereference"},
        {"abort", fault_abort, SIGABRT, "SIGABRT", "SI_TKILL", ""},
        {"illegal instruction", fault_illegal_instruction, SIGILL, "SIGILL", "ILL_ILLOPN",
         "fault_illegal_instruction"},
        {"division by zero", fault_divide_by_zero, SIGFPE, "SIGFPE", "FPE_INTDIV", "fault_divide_by_zero"},
        {"breakpoint", fault_breakpoint, SIGTRAP, "SIGTRAP", "SI_KERNEL", "fault_breakpoint"},
        {"fault on a second thread", fault_on_second_thread, SIGSEGV, "SIGSEGV", "SEGV_MAPERR",
         "fault_null_dereference"},
        {"stack overflow", fault_stack_overflow, SIGSEGV, "SIGSEGV", nullptr, "fault_overflow"},
        {"uncaught exception", fault_uncaught_exception, SIGABRT, "SIGABRT", "SI_TKILL", ""},
    };
}

} // namespace Testing
