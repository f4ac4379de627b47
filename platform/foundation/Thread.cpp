#include "platform/foundation/Thread.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadChecker.h"

#include <condition_variable>
#include <pthread.h>

namespace Foundation {

namespace {

// The thread that runs static initialisation is the process's main thread.
const std::thread::id s_mainThreadId = std::this_thread::get_id();

thread_local std::shared_ptr<Thread> t_current;

} // namespace

Thread::Thread(std::function<void()> body, std::string name, bool adopted)
    : m_body(std::move(body)), m_name(std::move(name))
{
    if (adopted) {
        m_state = State::Executing;
        m_id = std::this_thread::get_id();
    }
}

bool Thread::isMainThread()
{
    return std::this_thread::get_id() == s_mainThreadId;
}

std::shared_ptr<Thread> Thread::current()
{
    if (!t_current) {
        if (isMainThread())
            return mainThread();
        t_current = std::make_shared<Thread>(nullptr, std::string(), true);
        t_current->m_runLoop = RunLoop::current().shared();
    }
    return t_current;
}

std::shared_ptr<Thread> Thread::mainThread()
{
    static NoDestructor<std::shared_ptr<Thread>> s_main([] {
        auto thread = std::make_shared<Thread>(nullptr, "main", true);
        thread->m_id = s_mainThreadId;
        thread->m_runLoop = RunLoop::main().shared();
        return thread;
    }());
    return *s_main;
}

std::shared_ptr<Thread> Thread::create(std::function<void()> body, std::string name)
{
    return std::make_shared<Thread>(std::move(body), std::move(name), false);
}

std::shared_ptr<Thread> Thread::detachNewThread(std::function<void()> body, std::string name)
{
    auto t = create(std::move(body), std::move(name));
    t->start();
    return t;
}

void Thread::start()
{
    State expected = State::Created;
    if (!m_state.compare_exchange_strong(expected, State::Executing))
        return;
    // The run loop is known before start() returns, so work can be performed on the
    // thread at once.
    std::mutex m;
    std::condition_variable cv;
    bool ready = false;
    std::thread([self = self<Thread>(), &m, &cv, &ready] {
        t_current = self;
        {
            std::lock_guard lock(self->m_mutex);
            self->m_id = std::this_thread::get_id();
            self->m_runLoop = RunLoop::current().shared();
            if (!self->m_name.empty())
                pthread_setname_np(pthread_self(), self->m_name.substr(0, 15).c_str());
        }
        {
            std::lock_guard lock(m);
            ready = true;
            cv.notify_all();
        }
        self->run();
    }).detach();
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return ready; });
}

void Thread::run()
{
    if (m_body)
        m_body();
    m_body = nullptr;
    m_state = State::Finished;
    std::shared_ptr<RunLoop> loop;
    {
        std::lock_guard lock(m_mutex);
        loop = m_runLoop;
    }
    if (loop)
        loop->markDead();
    t_current.reset();
}

void Thread::sleepForTimeInterval(double seconds)
{
    std::mutex m;
    std::condition_variable cv;
    std::unique_lock lock(m);
    double deadline = Clock::monotonic() + seconds;
    while (!Clock::waitUntil(cv, lock, deadline)) {
    }
}

std::string Thread::name() const
{
    std::lock_guard lock(m_mutex);
    return m_name;
}

void Thread::setName(std::string name)
{
    std::lock_guard lock(m_mutex);
    m_name = std::move(name);
    if (std::this_thread::get_id() == m_id && !m_name.empty())
        pthread_setname_np(pthread_self(), m_name.substr(0, 15).c_str());
}

Dictionary& Thread::threadDictionary(const CallSite& where)
{
    if constexpr (kThreadChecks) {
        if (!isCurrent())
            detail::failThreadCheck("the thread it belongs to", where);
    }
    return m_dictionary;
}

bool Thread::isCurrent() const
{
    std::lock_guard lock(m_mutex);
    return m_id == std::this_thread::get_id();
}

std::shared_ptr<RunLoop> Thread::runLoop() const
{
    std::lock_guard lock(m_mutex);
    return m_runLoop;
}

std::string Thread::description() const
{
    return format("<NSThread: %p>{name = %@, num = %d}", static_cast<const void*>(this), name(),
                  isMainThread() && isCurrent() ? 1 : 0);
}

void Thread::performOn(const std::shared_ptr<Thread>& thread, std::function<void()> work, bool waitUntilDone)
{
    if (!thread)
        return;
    if (waitUntilDone && thread->isCurrent()) {
        work();
        return;
    }
    auto loop = thread->runLoop();
    if (!loop || thread->isFinished())
        return;
    if (!waitUntilDone) {
        loop->perform(std::move(work));
        return;
    }
    struct Done {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    loop->perform([work = std::move(work), done] {
        // Signal completion even if the work throws, so the caller is never left blocked.
        struct Signal {
            Done& d;
            ~Signal()
            {
                {
                    std::lock_guard lock(d.m);
                    d.done = true;
                }
                d.cv.notify_all();
            }
        } signal{*done};
        work();
    });
    std::unique_lock lock(done->m);
    while (!done->done) {
        done->cv.wait_for(lock, std::chrono::milliseconds(50));
        if (!done->done && loop->isDead())
            return;
    }
}

void Thread::performOnMain(std::function<void()> work, bool waitUntilDone)
{
    performOn(mainThread(), std::move(work), waitUntilDone);
}

} // namespace Foundation
