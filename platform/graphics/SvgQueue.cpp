#include "platform/graphics/SvgQueue.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ProcessorWait.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace CoreGraphics {

namespace {

using Clock = std::chrono::steady_clock;
using Done = std::function<void(const std::string& refusal)>;

struct Job {
    std::weak_ptr<SvgQueue::Line> line;
    std::function<void()> work;
    Done done;
    // A caller waits for it (runNow): it is taken before the lines' work, and told on the thread
    // that ends it, not on the main queue the caller holds.
    bool waitedFor = false;
};

struct LineState {
    std::deque<Job> waiting;
    std::chrono::nanoseconds used{}; // the time its work took, for its turns
    int running = 0;                 // its work under way (not counting work given up)
    int runaways = 0;
};

struct Worker {
    pid_t thread = 0; // its kernel id, whose running clock times its work
    bool busy = false;
    bool abandoned = false;
    unsigned long long line = 0;
    Done done;
    bool waitedFor = false;
    std::weak_ptr<SvgQueue::Line> owner;
    Clock::time_point began;
    // Its thread's processor time when the watch first saw the work: a few milliseconds in at
    // most, and no clock of the thread read for each piece (reading one costs a system call).
    bool processorSeen = false;
    std::chrono::nanoseconds processorBegan{};
};

// What is to be told on the main queue, in the order it was done. One block on the main queue
// tells all that is waiting when it runs: work of hundreds of icons ends faster than the main loop
// turns, and a wake-up of the main thread for each would cost more than the icon.
struct Tellings {
    std::mutex mutex;
    std::vector<std::function<void()>> waiting;
};

Tellings& tellings()
{
    static Foundation::NoDestructor<Tellings> s_tellings;
    return *s_tellings;
}

void tellWaiting()
{
    std::vector<std::function<void()>> told;
    {
        std::lock_guard lock(tellings().mutex);
        told.swap(tellings().waiting);
    }
    for (auto& telling : told)
        telling();
}

// Tells the line's owner on the main queue, unless it closed the line meanwhile.
void tell(std::weak_ptr<SvgQueue::Line> line, Done done, std::string refusal)
{
    if (!done)
        return;
    auto telling = [line = std::move(line), done = std::move(done), refusal = std::move(refusal)] {
        auto owner = line.lock();
        if (owner && !owner->isClosed())
            done(refusal);
    };
    bool first = false;
    {
        std::lock_guard lock(tellings().mutex);
        first = tellings().waiting.empty();
        tellings().waiting.push_back(std::move(telling));
    }
    if (first)
        Dispatch::Queue::main().async(tellWaiting);
}

// Tells a job's caller how it ended: one that waits for it at once, the others on the main queue.
void finish(std::weak_ptr<SvgQueue::Line> line, Done done, std::string refusal, bool waitedFor)
{
    if (waitedFor) {
        if (done)
            done(refusal);
        return;
    }
    tell(std::move(line), std::move(done), std::move(refusal));
}

std::string limitText(const char* what, std::chrono::milliseconds limit)
{
    char text[96];
    std::snprintf(text, sizeof text, what, static_cast<long long>(limit.count()));
    return text;
}

class Queue {
public:
    unsigned long long open()
    {
        std::lock_guard lock(m_mutex);
        const unsigned long long id = m_nextLine++;
        m_lines[id].used = m_turn;
        return id;
    }

    void close(unsigned long long id, bool forget)
    {
        std::deque<Job> dropped;
        std::vector<Job> waitedFor;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_lines.find(id);
            if (it == m_lines.end())
                return;
            dropped.swap(it->second.waiting);
            for (auto urgent = m_urgent.begin(); urgent != m_urgent.end();)
                if (urgent->first == id) {
                    waitedFor.push_back(std::move(urgent->second));
                    urgent = m_urgent.erase(urgent);
                } else {
                    ++urgent;
                }
            if (forget)
                m_lines.erase(it);
        }
        // What the dropped work holds goes here, outside the lock; a caller waiting is told at once.
        for (auto& job : waitedFor)
            finish(std::move(job.line), std::move(job.done), "its page's pictures were dropped", true);
    }

    void post(unsigned long long id, Job job)
    {
        std::unique_lock lock(m_mutex);
        auto it = m_lines.find(id);
        if (it == m_lines.end())
            return;
        LineState& line = it->second;
        const bool waitedFor = job.waitedFor;
        if (waitedFor) {
            m_urgent.emplace_back(id, std::move(job));
        } else {
            // A line that had nothing waiting takes its turn from now on, not from when it last had one.
            if (line.waiting.empty())
                line.used = std::max(line.used, m_turn);
            line.waiting.push_back(std::move(job));
        }
        if (!m_watching) {
            m_watching = true;
            if (!start([this] { watch(); })) {
                m_watching = false;
                Job refused;
                if (waitedFor) {
                    refused = std::move(m_urgent.back().second);
                    m_urgent.pop_back();
                } else {
                    refused = std::move(line.waiting.back());
                    line.waiting.pop_back();
                }
                lock.unlock();
                finish(std::move(refused.line), std::move(refused.done),
                       "no thread could be started to draw it", waitedFor);
                return;
            }
        }
        // A caller waits for this one: a thread more takes it at once when none is free.
        if (m_idle == 0 && m_workers < (waitedFor ? SvgQueue::MaximumThreads : SvgQueue::Threads))
            startWorker();
        m_work.notify_one();
    }

private:
    bool start(std::function<void()> body)
    {
        try {
            std::thread(std::move(body)).detach();
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }

    void startWorker()
    {
        auto worker = std::make_shared<Worker>();
        if (start([this, worker] { work(worker); })) {
            ++m_workers;
            m_running.push_back(worker);
        }
    }

    bool workWaits() { return !m_urgent.empty() || next() != m_lines.end(); }

    // The line whose turn it is: of those with work waiting and threads to spare, the one whose
    // work took least.
    std::map<unsigned long long, LineState>::iterator next()
    {
        auto found = m_lines.end();
        for (auto it = m_lines.begin(); it != m_lines.end(); ++it)
            if (!it->second.waiting.empty() && it->second.running < SvgQueue::ThreadsOfALine &&
                (found == m_lines.end() || it->second.used < found->second.used))
                found = it;
        return found;
    }

    void work(const std::shared_ptr<Worker>& self)
    {
        std::unique_lock lock(m_mutex);
        self->thread = Foundation::currentThreadId();
        for (;;) {
            ++m_idle;
            // A thread started while work ran long leaves again once nothing waits.
            while (!workWaits()) {
                if (m_workers > SvgQueue::Threads) {
                    --m_idle;
                    retire(self);
                    return;
                }
                m_work.wait(lock);
            }
            --m_idle;
            Job job;
            std::map<unsigned long long, LineState>::iterator it;
            if (!m_urgent.empty()) {
                // Work a caller waits for is taken first; the lines' turns go on after it.
                it = m_lines.find(m_urgent.front().first);
                job = std::move(m_urgent.front().second);
                m_urgent.pop_front();
            } else {
                it = next();
                job = std::move(it->second.waiting.front());
                it->second.waiting.pop_front();
                m_turn = it->second.used;
            }
            if (it == m_lines.end()) {
                // Its line was closed as it was taken.
                lock.unlock();
                finish(std::move(job.line), std::move(job.done), "its page's pictures were dropped", true);
                job = {};
                lock.lock();
                continue;
            }
            LineState& line = it->second;
            if (line.runaways >= SvgQueue::MaximumRunaways) {
                lock.unlock();
                finish(std::move(job.line), std::move(job.done),
                       "SVG pictures of its page that took too long are still being drawn", job.waitedFor);
                job = {};
                lock.lock();
                continue;
            }
            ++line.running;
            self->busy = true;
            self->abandoned = false;
            self->line = it->first;
            self->done = std::move(job.done);
            self->waitedFor = job.waitedFor;
            self->owner = job.line;
            self->began = Clock::now();
            self->processorSeen = false;
            // The watch wakes for work to time only when none was under way: while some is, it
            // looks every few milliseconds anyway, and a wake-up for each icon would cost more.
            if (m_watchWaiting)
                m_watch.notify_one();
            lock.unlock();
            job.work();
            const auto took = Clock::now() - self->began;
            job = {}; // what it holds goes before the lock is taken
            lock.lock();
            self->busy = false;
            if (auto owner = m_lines.find(self->line); owner != m_lines.end() && !self->abandoned)
                --owner->second.running;
            if (self->abandoned) {
                // Its place was taken when it was given up (or, past the bound, is taken now): the
                // thread ends here.
                --m_runaways;
                if (auto owner = m_lines.find(self->line); owner != m_lines.end())
                    --owner->second.runaways;
                if (m_workers < SvgQueue::Threads)
                    startWorker();
                return;
            }
            if (auto owner = m_lines.find(self->line); owner != m_lines.end())
                owner->second.used += took;
            auto done = std::move(self->done);
            auto told = std::move(self->owner);
            self->done = nullptr;
            lock.unlock();
            finish(std::move(told), std::move(done), {}, self->waitedFor);
            lock.lock();
        }
    }

    void retire(const std::shared_ptr<Worker>& self)
    {
        --m_workers;
        std::erase(m_running, self);
    }

    // Gives up the work that ran past its time, and starts a thread more while work waits behind
    // long work.
    void watch()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_watchWaiting = true;
            m_watch.wait(lock, [&] {
                return std::any_of(m_running.begin(), m_running.end(), [](const auto& w) { return w->busy; });
            });
            m_watchWaiting = false;
            m_watch.wait_for(lock, std::chrono::milliseconds(5));
            const auto now = Clock::now();
            bool allLong = !m_running.empty();
            for (size_t i = 0; i < m_running.size();) {
                const std::shared_ptr<Worker> worker = m_running[i];
                if (!worker->busy) {
                    allLong = false;
                    ++i;
                    continue;
                }
                // Its processor time: its running clock, read from here, would count a wait for
                // a processor still under way as running, and refuse an icon on a busy machine
                // (where the kernel keeps no count, the time since it began serves).
                const auto waited = now - worker->began;
                std::chrono::nanoseconds spent = std::chrono::duration_cast<std::chrono::nanoseconds>(waited);
                if (const auto processor = Foundation::processorTimeOf(worker->thread);
                    processor.count() > 0) {
                    if (!worker->processorSeen) {
                        worker->processorSeen = true;
                        worker->processorBegan = processor;
                    }
                    spent = processor - worker->processorBegan;
                }
                allLong = allLong && waited >= SvgQueue::LongWork;
                const bool tooLong = spent > SvgQueue::TimeLimit;
                if (!tooLong && waited < SvgQueue::WaitLimit) {
                    ++i;
                    continue;
                }
                abandon(*worker, tooLong);
                m_running.erase(m_running.begin() + ptrdiff_t(i));
                --m_workers;
                if (m_runaways < SvgQueue::MaximumRunawaysInAll)
                    startWorker();
            }
            if (allLong && m_idle == 0 && m_workers < SvgQueue::MaximumThreads && workWaits())
                startWorker();
        }
    }

    void abandon(Worker& worker, bool tooLong)
    {
        worker.abandoned = true;
        ++m_runaways;
        if (auto line = m_lines.find(worker.line); line != m_lines.end()) {
            ++line->second.runaways;
            --line->second.running;
        }
        finish(std::move(worker.owner), std::move(worker.done),
               tooLong ? limitText("reading or drawing it takes longer than %lld ms", SvgQueue::TimeLimit)
                       : limitText("reading or drawing it did not end within %lld ms", SvgQueue::WaitLimit),
               worker.waitedFor);
        worker.done = nullptr;
    }

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_watch;
    std::map<unsigned long long, LineState> m_lines;
    std::deque<std::pair<unsigned long long, Job>> m_urgent; // work callers wait for, by line
    std::vector<std::shared_ptr<Worker>> m_running;          // the threads taking work (not the runaways)
    int m_workers = 0;
    int m_idle = 0;
    int m_runaways = 0;
    std::chrono::nanoseconds m_turn{}; // the used time of the line whose work was taken last
    unsigned long long m_nextLine = 1;
    bool m_watching = false;
    bool m_watchWaiting = false; // the watch waits for work to be under way
};

Queue& queue()
{
    // Its threads outlive any caller, so it is never destroyed.
    static Foundation::NoDestructor<Queue> s_queue;
    return *s_queue;
}

} // namespace

std::shared_ptr<SvgQueue::Line> SvgQueue::Line::create()
{
    return std::make_shared<Line>(Key{}, queue().open());
}

SvgQueue::Line::~Line()
{
    m_closed = true;
    queue().close(m_id, true);
}

void SvgQueue::Line::close()
{
    m_closed = true;
    queue().close(m_id, false);
}

bool SvgQueue::Line::isClosed() const
{
    return m_closed;
}

void SvgQueue::post(const std::shared_ptr<Line>& line, std::function<void()> work,
                    std::function<void(const std::string& refusal)> done)
{
    if (!line || line->isClosed())
        return;
    queue().post(line->id(), Job{line, std::move(work), std::move(done)});
}

std::string SvgQueue::runNow(const std::shared_ptr<Line>& line, std::function<void()> work)
{
    if (!line || line->isClosed())
        return "its page's pictures were dropped";
    struct Waiting {
        std::mutex mutex;
        std::condition_variable told;
        bool done = false;
        std::string refusal;
        std::atomic<bool> gaveUp{false};
    };
    auto waiting = std::make_shared<Waiting>();
    Job job;
    job.line = line;
    job.work = [waiting, work = std::move(work)] {
        if (!waiting->gaveUp)
            work();
    };
    job.done = [waiting](const std::string& refusal) {
        std::lock_guard lock(waiting->mutex);
        waiting->done = true;
        waiting->refusal = refusal;
        waiting->told.notify_all();
    };
    job.waitedFor = true;
    queue().post(line->id(), std::move(job));
    std::unique_lock lock(waiting->mutex);
    if (!waiting->told.wait_for(lock, WaitLimit, [&] { return waiting->done; })) {
        waiting->gaveUp = true;
        return limitText("reading or drawing it did not end within %lld ms", WaitLimit);
    }
    return waiting->refusal;
}

} // namespace CoreGraphics
