// The base of the platform's byte streams (InputStream, OutputStream): a status that moves
// from not-open through open to at-end, closed or error; the error of a failure; a
// dictionary of properties; and a delegate told of events.
//
// Unscheduled, a stream works synchronously: open, then read or write until done, then
// close; nobody is told anything. Scheduled on run loops (scheduleInRunLoop), it tells its
// delegate what happened on a later turn of such a loop: OpenCompleted after open, then
// HasBytesAvailable (again after every read that leaves bytes) or HasSpaceAvailable (again
// after every write), EndEncountered when a reader has taken the last byte, ErrorOccurred
// on a failure. An event that no longer holds when its turn comes (bytes available after
// the reader took them all) is dropped, and a closed stream tells nothing more.
//
// Every operation is virtual, so a stream can stand in for another (a wrapper forwards to
// the stream it wraps) and a source of bytes of its own (the network's) can reuse the
// status and event machinery through the protected helpers.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Foundation {

class RunLoop;
class RunLoopSource;
class Stream;

enum class StreamStatus {
    NotOpen = 0,
    Opening = 1,
    Open = 2,
    Reading = 3,
    Writing = 4,
    AtEnd = 5,
    Closed = 6,
    Error = 7
};

enum class StreamEvent : unsigned {
    None = 0,
    OpenCompleted = 1,
    HasBytesAvailable = 2,
    HasSpaceAvailable = 4,
    ErrorOccurred = 8,
    EndEncountered = 16
};

// The read and write position of a file stream, as an unsigned integer.
inline constexpr const char* StreamFileCurrentOffsetKey = "NSStreamFileCurrentOffsetKey";
// The bytes written so far to a memory output stream, as data.
inline constexpr const char* StreamDataWrittenToMemoryStreamKey = "NSStreamDataWrittenToMemoryStreamKey";

class StreamDelegate {
public:
    virtual ~StreamDelegate() = default;
    virtual void stream(Stream& stream, StreamEvent event) = 0;
};

class Stream : public Named<Stream, "NSStream"> {
public:
    ~Stream() override;

    // Opens a stream that was never opened; a failure leaves it in the Error status.
    virtual void open();
    // Releases the resource and ends event delivery (the stream leaves its run loops).
    virtual void close();

    virtual std::shared_ptr<StreamDelegate> delegate() const;
    virtual void setDelegate(std::weak_ptr<StreamDelegate> delegate);

    // Properties a stream does not interpret itself are kept as given; setting null
    // removes one. Setting answers whether the stream took the value.
    virtual Value propertyForKey(std::string_view key) const;
    virtual bool setPropertyForKey(const Value& value, std::string_view key);

    // Events are delivered on the loops (and in the modes) the stream is scheduled in.
    virtual void scheduleInRunLoop(RunLoop& loop, std::string_view mode);
    virtual void removeFromRunLoop(RunLoop& loop, std::string_view mode);

    virtual StreamStatus streamStatus() const;
    virtual ErrorPtr streamError() const;

protected:
    Stream() = default;

    // Hooks of the default open and close.
    virtual ErrorPtr openResource() { return nullptr; }
    virtual void closeResource() {}
    // Queues the events that say what the stream can do right after it opened.
    virtual void didOpen() {}
    // Whether a queued event still holds at delivery.
    virtual bool eventStillApplies(StreamEvent event) const;

    void setStatus(StreamStatus status);
    // Status Error with this error, and ErrorOccurred for the delegate.
    void failWithError(ErrorPtr error);
    // Queues an event for the scheduled loops; an event already waiting is not queued twice.
    void postEvent(StreamEvent event);

private:
    struct Schedule {
        std::weak_ptr<RunLoop> loop;
        std::string mode;
    };

    void deliverNextEvent();
    void leaveRunLoops();

    mutable std::mutex m_mutex;
    StreamStatus m_status = StreamStatus::NotOpen;
    ErrorPtr m_error;
    std::weak_ptr<StreamDelegate> m_delegate;
    Dictionary m_properties;
    std::deque<StreamEvent> m_events;
    std::shared_ptr<RunLoopSource> m_source;
    std::vector<Schedule> m_schedules;
};

} // namespace Foundation
