// Names of signals and of their si_code values, from the host's <signal.h> constants, for crash
// reports. Constant texts; async-signal-safe.
#pragma once

// "SIGSEGV" and the like; null for a number the host does not name.
const char* signal_name(int signal);
// "SEGV_MAPERR" and the like for the signal's own codes, and the codes any signal may carry
// ("SI_USER", "SI_TKILL", "SI_KERNEL", ...); null when the code has no name.
const char* signal_code_name(int signal, int code);
