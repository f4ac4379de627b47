// A thread of the system with its name, its thread dictionary and its run loop, plus the
// platform's ways of handing work to a thread: perform on a given thread or on the main
// thread, with or without waiting. With "wait", the work runs inline when the caller is
// already on that thread and blocks the caller otherwise; without it, it is queued for a
// later turn of that thread's run loop (in the common modes).
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/Value.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Foundation {

class RunLoop;

class Thread : public Named<Thread, "NSThread"> {
public:
    static std::shared_ptr<Thread> current();
    static std::shared_ptr<Thread> mainThread();
    static bool isMainThread();

    // A thread that runs `body` once started.
    static std::shared_ptr<Thread> create(std::function<void()> body, std::string name = {});
    // Created and started at once.
    static std::shared_ptr<Thread> detachNewThread(std::function<void()> body, std::string name = {});
    void start();

    // Sleeps on the clock (a manual clock's advance ends the sleep).
    static void sleepForTimeInterval(double seconds);

    std::string name() const;
    void setName(std::string name);
    // Only the thread itself may touch its dictionary (checked).
    Dictionary& threadDictionary(const CallSite& where = {});
    bool isExecuting() const { return m_state.load() == State::Executing; }
    bool isFinished() const { return m_state.load() == State::Finished; }
    bool isCancelled() const { return m_cancelled.load(); }
    void cancel() { m_cancelled.store(true); }
    bool isCurrent() const;
    // The thread's run loop (for a thread not yet started: none).
    std::shared_ptr<RunLoop> runLoop() const;

    // Work handed to a thread's run loop, as described above. Performing on a thread that
    // has finished does nothing.
    static void performOn(const std::shared_ptr<Thread>& thread, std::function<void()> work,
                          bool waitUntilDone);
    static void performOnMain(std::function<void()> work, bool waitUntilDone);

    std::string description() const override;

    Thread(std::function<void()> body, std::string name, bool adopted);

private:
    enum class State { Created, Executing, Finished };
    void run();

    std::function<void()> m_body;
    mutable std::mutex m_mutex;
    std::string m_name;
    std::atomic<State> m_state{State::Created};
    std::atomic<bool> m_cancelled{false};
    Dictionary m_dictionary;
    std::shared_ptr<RunLoop> m_runLoop;
    std::thread::id m_id;
};

} // namespace Foundation
