// Something a run loop serves besides timers: either a signalled source (its owner calls
// signal() from any thread, and the loop runs its handler on its next turn) or a file
// descriptor watched for reading or writing (the network engine's sockets).
#pragma once

#include "platform/foundation/Object.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Foundation {

class RunLoop;

class RunLoopSource : public Object {
public:
    enum Events : short { Readable = 1, Writable = 4 };

    // A signalled source; `perform` runs on the loop after each signal().
    static std::shared_ptr<RunLoopSource> create(std::function<void()> perform);
    // A descriptor source; `onReady` gets the ready events (Readable/Writable, or both
    // plus error bits folded into Readable) each turn the descriptor is ready.
    static std::shared_ptr<RunLoopSource> createForDescriptor(int fd, short events,
                                                              std::function<void(short)> onReady);

    void signal();
    bool isSignalled() const;
    int fd() const { return m_fd; }
    short events() const;
    void setEvents(short events);
    // No further handler calls; the loops drop it on their next turn.
    void invalidate();
    bool isValid() const;

    RunLoopSource(int fd, short events, std::function<void()> perform, std::function<void(short)> onReady);

private:
    friend class RunLoop;
    void attach(const std::shared_ptr<RunLoop>& loop);
    void detach(const RunLoop* loop);
    // Takes the pending signal; true when there was one.
    bool takeSignal();
    void performSignalled();
    void performReady(short revents);

    mutable std::mutex m_mutex;
    const int m_fd;
    short m_events;
    std::function<void()> m_perform;
    std::function<void(short)> m_onReady;
    bool m_pending = false;
    bool m_valid = true;
    std::vector<std::weak_ptr<RunLoop>> m_loops;
};

} // namespace Foundation
