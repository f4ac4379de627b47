#include "platform/system/SignalNames.h"

#include <csignal>

namespace {

struct Named {
    int value;
    const char* name;
};

template <int N> const char* lookup(const Named (&table)[N], int value)
{
    for (const auto& entry : table)
        if (entry.value == value)
            return entry.name;
    return nullptr;
}

constexpr Named s_signals[] = {
    {SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},       {SIGQUIT, "SIGQUIT"}, {SIGILL, "SIGILL"},
    {SIGTRAP, "SIGTRAP"}, {SIGABRT, "SIGABRT"},     {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},
    {SIGKILL, "SIGKILL"}, {SIGUSR1, "SIGUSR1"},     {SIGSEGV, "SIGSEGV"}, {SIGUSR2, "SIGUSR2"},
    {SIGPIPE, "SIGPIPE"}, {SIGALRM, "SIGALRM"},     {SIGTERM, "SIGTERM"}, {SIGSTKFLT, "SIGSTKFLT"},
    {SIGCHLD, "SIGCHLD"}, {SIGCONT, "SIGCONT"},     {SIGSTOP, "SIGSTOP"}, {SIGTSTP, "SIGTSTP"},
    {SIGTTIN, "SIGTTIN"}, {SIGTTOU, "SIGTTOU"},     {SIGURG, "SIGURG"},   {SIGXCPU, "SIGXCPU"},
    {SIGXFSZ, "SIGXFSZ"}, {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"}, {SIGWINCH, "SIGWINCH"},
    {SIGIO, "SIGIO"},     {SIGPWR, "SIGPWR"},       {SIGSYS, "SIGSYS"},
};

constexpr Named s_illCodes[] = {
    {ILL_ILLOPC, "ILL_ILLOPC"}, {ILL_ILLOPN, "ILL_ILLOPN"}, {ILL_ILLADR, "ILL_ILLADR"},
    {ILL_ILLTRP, "ILL_ILLTRP"}, {ILL_PRVOPC, "ILL_PRVOPC"}, {ILL_PRVREG, "ILL_PRVREG"},
    {ILL_COPROC, "ILL_COPROC"}, {ILL_BADSTK, "ILL_BADSTK"},
};
constexpr Named s_fpeCodes[] = {
    {FPE_INTDIV, "FPE_INTDIV"}, {FPE_INTOVF, "FPE_INTOVF"}, {FPE_FLTDIV, "FPE_FLTDIV"},
    {FPE_FLTOVF, "FPE_FLTOVF"}, {FPE_FLTUND, "FPE_FLTUND"}, {FPE_FLTRES, "FPE_FLTRES"},
    {FPE_FLTINV, "FPE_FLTINV"}, {FPE_FLTSUB, "FPE_FLTSUB"},
};
constexpr Named s_segvCodes[] = {
    {SEGV_MAPERR, "SEGV_MAPERR"},
    {SEGV_ACCERR, "SEGV_ACCERR"},
    {SEGV_BNDERR, "SEGV_BNDERR"},
    {SEGV_PKUERR, "SEGV_PKUERR"},
};
constexpr Named s_busCodes[] = {
    {BUS_ADRALN, "BUS_ADRALN"},       {BUS_ADRERR, "BUS_ADRERR"},       {BUS_OBJERR, "BUS_OBJERR"},
    {BUS_MCEERR_AR, "BUS_MCEERR_AR"}, {BUS_MCEERR_AO, "BUS_MCEERR_AO"},
};
constexpr Named s_trapCodes[] = {
    {TRAP_BRKPT, "TRAP_BRKPT"},
    {TRAP_TRACE, "TRAP_TRACE"},
    {TRAP_BRANCH, "TRAP_BRANCH"},
    {TRAP_HWBKPT, "TRAP_HWBKPT"},
};
// Codes that tell who sent a signal rather than what fault raised it.
constexpr Named s_senderCodes[] = {
    {SI_USER, "SI_USER"},   {SI_KERNEL, "SI_KERNEL"},   {SI_QUEUE, "SI_QUEUE"}, {SI_TIMER, "SI_TIMER"},
    {SI_MESGQ, "SI_MESGQ"}, {SI_ASYNCIO, "SI_ASYNCIO"}, {SI_SIGIO, "SI_SIGIO"}, {SI_TKILL, "SI_TKILL"},
};

} // namespace

const char* signal_name(int signal)
{
    return lookup(s_signals, signal);
}

const char* signal_code_name(int signal, int code)
{
    // A positive code below SI_KERNEL is the signal's own reason; the others name the sender.
    if (code > 0 && code < SI_KERNEL) {
        switch (signal) {
        case SIGILL:
            return lookup(s_illCodes, code);
        case SIGFPE:
            return lookup(s_fpeCodes, code);
        case SIGSEGV:
            return lookup(s_segvCodes, code);
        case SIGBUS:
            return lookup(s_busCodes, code);
        case SIGTRAP:
            return lookup(s_trapCodes, code);
        default:
            return nullptr;
        }
    }
    return lookup(s_senderCodes, code);
}
