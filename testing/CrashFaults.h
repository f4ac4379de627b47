// Ways for a crashing child process to die, for the tests of the crash reporters: each fault
// sits in an unmangled function of its own, so a test can expect the crashed thread's top
// frame to name it (none is named for the faults raised inside the C library: the abort and
// the exception). They are in assembly where a compiler or sanitizer could turn them into
// something else. crashFaults() lists them with what a report says of each.
#pragma once

#include <vector>

extern "C" {
void fault_null_dereference();
void fault_illegal_instruction();
void fault_divide_by_zero();
void fault_breakpoint();
void fault_abort();
// Recurses until the stack's guard page; the top frame is fault_overflow.
void fault_stack_overflow();
int fault_overflow(int depth);
// A null dereference on a thread of its own.
void fault_on_second_thread();
// Raises NSInvalidArgumentException ("no such show") here...
void fault_raise_exception();
// ...on a thread of its own, where nothing catches it.
void fault_uncaught_exception();
}

namespace Testing {

struct CrashFault {
    const char* what;
    void (*crash)();
    int signal;
    const char* name; // the signal's name
    const char* code; // its code; null: any SEGV_ code (a stack overflow's depends on the guard page)
    // The function of the crashed thread's first frame; empty when the fault is raised inside
    // the C library.
    const char* topSymbol;
};

// Every fault above, the uncaught exception last.
std::vector<CrashFault> crashFaults();

} // namespace Testing
