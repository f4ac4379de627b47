#include "sdk/zorvel/crash/ZorvelCrashMachExceptionServer.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/system/CrashThreads.h"
#include "sdk/zorvel/crash/CrashFieldPack.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/futex.h>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int s_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP};
constexpr size_t SignalCount = sizeof s_signals / sizeof s_signals[0];

int exceptionTypeOf(int signal)
{
    switch (signal) {
    case SIGSEGV:
    case SIGBUS:
        return ZorvelCrashExceptionBadAccess;
    case SIGILL:
        return ZorvelCrashExceptionBadInstruction;
    case SIGFPE:
        return ZorvelCrashExceptionArithmetic;
    default:
        return ZorvelCrashExceptionBreakpoint;
    }
}

} // namespace

struct ZorvelCrashMachExceptionServer::ServerContext {
    pid_t task = 0;
    pid_t thread = 0;
    ZorvelCrashExceptionCallback callback = nullptr;
    void* callbackContext = nullptr;
    int pipe[2] = {-1, -1};
    pthread_t server{};
    bool serverStarted = false;
    struct sigaction previous[SignalCount] = {};
    // Set once the previous handlers are back (after the one exception, or at deregistration).
    std::atomic<bool> restored{false};
    // One exception at a time reaches the server; the rest go to the previous handlers.
    std::atomic<bool> busy{false};
    // The exception being handled, and the server's answer: 0 waiting, 1 handled, 2 not.
    pid_t faultingThread = 0;
    int exceptionType = 0;
    int64_t codes[2] = {};
    std::atomic<uint32_t> answer{0};
};

namespace {

using ServerContext = ZorvelCrashMachExceptionServer::ServerContext;

std::atomic<ServerContext*> s_active{nullptr};

void restorePrevious(ServerContext* context)
{
    if (context->restored.exchange(true))
        return;
    for (size_t i = 0; i < SignalCount; ++i)
        ::sigaction(s_signals[i], &context->previous[i], nullptr);
}

const struct sigaction* previousFor(ServerContext* context, int signal)
{
    for (size_t i = 0; i < SignalCount; ++i)
        if (s_signals[i] == signal)
            return &context->previous[i];
    return nullptr;
}

// Hands the signal to the handler that was there before the server.
void forward(const struct sigaction* previous, int signal, siginfo_t* info, void* ucontext)
{
    if (previous != nullptr && (previous->sa_flags & SA_SIGINFO) && previous->sa_sigaction != nullptr) {
        previous->sa_sigaction(signal, info, ucontext);
        return;
    }
    if (previous != nullptr && previous->sa_handler == SIG_IGN)
        return;
    if (previous != nullptr && previous->sa_handler != SIG_DFL) {
        previous->sa_handler(signal);
        return;
    }
    // The default action. A fault raised by an instruction comes back when the instruction runs
    // again; a breakpoint or a sent signal does not, so it is sent again, to arrive once this
    // handler has returned.
    bool repeats = info->si_code > 0 && signal != SIGTRAP;
    if (!repeats)
        ::syscall(SYS_tgkill, ::getpid(), System::currentThreadId(), signal);
}

void exceptionHandler(int signal, siginfo_t* info, void* ucontext)
{
    int savedErrno = errno;
    ServerContext* context = s_active.load(std::memory_order_acquire);
    if (context == nullptr) {
        struct sigaction reset {};
        ::sigaction(signal, &reset, nullptr);
        forward(nullptr, signal, info, ucontext);
        errno = savedErrno;
        return;
    }
    const struct sigaction* previous = previousFor(context, signal);
    bool expected = false;
    if ((context->thread != 0 && context->thread != System::currentThreadId()) ||
        !context->busy.compare_exchange_strong(expected, true)) {
        forward(previous, signal, info, ucontext);
        errno = savedErrno;
        return;
    }
    // One exception per registration: the earlier handlers take every later one.
    restorePrevious(context);
    context->faultingThread = System::currentThreadId();
    context->exceptionType = exceptionTypeOf(signal);
    context->codes[0] = info->si_code;
    context->codes[1] = int64_t(reinterpret_cast<uintptr_t>(info->si_addr));
    context->answer.store(0, std::memory_order_release);
    char request = 'E';
    async_writen(context->pipe[1], &request, 1);
    while (context->answer.load(std::memory_order_acquire) == 0)
        ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&context->answer), FUTEX_WAIT_PRIVATE, 0, nullptr,
                  nullptr, 0);
    if (context->answer.load() != 1)
        forward(previous, signal, info, ucontext);
    errno = savedErrno;
}

void* serverThread(void* argument)
{
    auto* context = static_cast<ServerContext*>(argument);
    for (;;) {
        char message = 0;
        ssize_t got = ::read(context->pipe[0], &message, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || message == 'S')
            break;
        int handled = context->callback(context->task, context->faultingThread, context->exceptionType,
                                        context->codes, 2, context->callbackContext);
        context->answer.store(handled != 0 ? 1 : 2, std::memory_order_release);
        ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&context->answer), FUTEX_WAKE_PRIVATE, 1, nullptr,
                  nullptr, 0);
    }
    return nullptr;
}

void closeContext(ServerContext* context)
{
    for (int fd : context->pipe)
        if (fd >= 0)
            ::close(fd);
}

} // namespace

ZorvelCrashMachExceptionServer::ZorvelCrashMachExceptionServer() = default;

ZorvelCrashMachExceptionServer::~ZorvelCrashMachExceptionServer()
{
    if (m_serverContext)
        deregisterHandlerAndReturnError(nullptr);
}

bool ZorvelCrashMachExceptionServer::registerHandlerForTask(pid_t task, pid_t thread,
                                                            ZorvelCrashExceptionCallback callback,
                                                            void* context, Foundation::ErrorPtr* error)
{
    if (m_serverContext)
        Foundation::Exception::raise(Foundation::InternalInconsistencyException, "Register called twice!");
    auto server = std::make_unique<ServerContext>();
    server->task = task;
    server->thread = thread;
    server->callback = callback;
    server->callbackContext = context;
    if (::pipe2(server->pipe, O_CLOEXEC) != 0) {
        crash_populate_posix_error(error, errno, "Failed to allocate exception server's port");
        return false;
    }
    int result = ::pthread_create(&server->server, nullptr, serverThread, server.get());
    if (result != 0) {
        closeContext(server.get());
        crash_populate_posix_error(error, result, "Failed to create exception server thread");
        return false;
    }
    server->serverStarted = true;
    ServerContext* expected = nullptr;
    if (!s_active.compare_exchange_strong(expected, server.get())) {
        char stop = 'S';
        async_writen(server->pipe[1], &stop, 1);
        ::pthread_join(server->server, nullptr);
        closeContext(server.get());
        crash_populate_posix_error(error, EBUSY, "Failed to set task exception ports");
        return false;
    }
    struct sigaction action {};
    action.sa_sigaction = exceptionHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < SignalCount; ++i) {
        if (::sigaction(s_signals[i], &action, &server->previous[i]) != 0) {
            int failure = errno;
            for (size_t j = 0; j < i; ++j)
                ::sigaction(s_signals[j], &server->previous[j], nullptr);
            s_active.store(nullptr);
            char stop = 'S';
            async_writen(server->pipe[1], &stop, 1);
            ::pthread_join(server->server, nullptr);
            closeContext(server.get());
            crash_populate_posix_error(error, failure, "Failed to set task exception ports");
            return false;
        }
    }
    m_serverContext = std::move(server);
    return true;
}

bool ZorvelCrashMachExceptionServer::deregisterHandlerAndReturnError(Foundation::ErrorPtr* error)
{
    if (!m_serverContext)
        Foundation::Exception::raise(Foundation::InternalInconsistencyException, "No handler registered!");
    ServerContext* server = m_serverContext.get();
    restorePrevious(server);
    char stop = 'S';
    bool sent = async_writen(server->pipe[1], &stop, 1) == 1;
    int sendError = errno;
    if (!sent) {
        // The server thread then ends on the end of its pipe instead.
        ::close(server->pipe[1]);
        server->pipe[1] = -1;
    }
    ServerContext* expected = server;
    s_active.compare_exchange_strong(expected, nullptr);
    ::pthread_join(server->server, nullptr);
    closeContext(server);
    if (server->busy.load()) {
        // A handler took an exception: one that came after the server stopped is forwarded, and
        // the context stays for the rest of the process, since that handler may still read the
        // earlier handlers from it.
        if (server->answer.load() == 0) {
            server->answer.store(2);
            ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&server->answer), FUTEX_WAKE_PRIVATE, 1, nullptr,
                      nullptr, 0);
        }
        static Foundation::NoDestructor<std::vector<std::unique_ptr<ServerContext>>> s_retired;
        static std::mutex s_retiredMutex;
        std::lock_guard lock(s_retiredMutex);
        s_retired->push_back(std::move(m_serverContext));
    }
    m_serverContext.reset();
    if (!sent) {
        crash_populate_posix_error(error, sendError,
                                   "Failed to send termination message to background thread");
        return false;
    }
    return true;
}
