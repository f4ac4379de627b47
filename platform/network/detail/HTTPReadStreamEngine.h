// The transfer engine behind an HTTPReadStream: one curl easy handle on a multi handle of its
// own while the transfer runs (kept by the thread for the next transfer afterwards), driven by
// sources for its sockets and its timer on the run loops the stream is scheduled on
// (or by polling when the reader reads an unscheduled stream). A host in the host table is
// connected to at the table's endpoint. Response bytes collect in a buffer the reader drains;
// the transfer pauses while too much is buffered. The stream owns it;
// its callbacks reach the stream weakly. Every member is read and written under `mutex`.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/network/HTTPReadStream.h"
#include "platform/network/detail/SharedConnections.h"

#include <curl/curl.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace CFNetwork {

struct HTTPReadStream::Engine : Foundation::Object {
    // Buffered response bytes at which the transfer pauses until the reader catches up, and the
    // level at which it resumes: memory stays flat whatever the body's size, and one turn of the
    // run loop takes in at most about kPauseAbove (plus one receive of kReceiveBytes), so a fast
    // body never holds the loop for more than a few milliseconds at a time.
    static constexpr size_t kPauseAbove = 256 * 1024;
    static constexpr size_t kResumeBelow = 64 * 1024;
    static constexpr long kReceiveBytes = 64 * 1024;

    struct Schedule {
        std::shared_ptr<Foundation::RunLoop> loop;
        std::string mode;
    };

    std::weak_ptr<HTTPReadStream> owner;
    std::shared_ptr<HTTPMessage> request;
    std::shared_ptr<Foundation::InputStream> body;
    std::shared_ptr<Foundation::InputStream> memoryBody; // a message body, read like a stream
    Foundation::Dictionary properties;                   // as the caller set them

    // A multi handle with the timer file that drives it: made once and kept by the thread for
    // its next transfer (see acquireDriver), so a request on a busy thread costs no handle, no
    // wake-up pair and no timer file of its own.
    struct Driver;

    mutable std::recursive_mutex mutex;
    CURL* easy = nullptr;
    std::unique_ptr<Driver> driver;
    CURLM* multi = nullptr; // the driver's, while the transfer runs
    curl_slist* headers = nullptr;
    curl_slist* connectTo = nullptr; // the host table's endpoint for the URL's host, if any
    bool lookupRefused = false;      // the URL's host is neither in the table nor may be looked up
    std::shared_ptr<detail::SharedConnections> share;
    std::string errorBuffer = std::string(CURL_ERROR_SIZE + 1, '\0');
    std::string url;
    std::shared_ptr<const std::string> caBundle;
    std::string clientCert, clientKey;

    std::vector<uint8_t> buffer;
    size_t bufferHead = 0;
    bool paused = false;
    bool done = false;
    bool failed = false;
    bool closed = false;
    uint64_t bytesWritten = 0;
    long connects = 0;
    Foundation::ErrorPtr bodyError;
    // A failure that waits until the reader has taken the bytes that arrived before it.
    Foundation::ErrorPtr pendingError;

    std::string headerBlock;
    std::shared_ptr<HTTPMessage> response;

    std::map<curl_socket_t, std::shared_ptr<Foundation::RunLoopSource>> sockets;
    int timerFd = -1; // the driver's, while the transfer runs
    std::shared_ptr<Foundation::RunLoopSource> timerSource;
    // The multi handle's time-out: a deadline the timer file is armed for, or "at once",
    // which the signalled source serves on the loop's next turn (no timer file is armed for
    // it: a timer expiring at once costs the kernel far more than a signal).
    std::optional<std::chrono::steady_clock::time_point> timeoutDue;
    bool timeoutNowPending = false;
    std::shared_ptr<Foundation::RunLoopSource> timeoutNowSource;
    std::vector<Schedule> schedules;
    unsigned clientEvents = 0xFFFFFFFF;

    Engine();
    ~Engine();

    size_t buffered() const { return buffer.size() - bufferHead; }

    std::shared_ptr<HTTPReadStream> stream() const { return owner.lock(); }

    // Sources follow the stream's schedules.
    void addSourceEverywhere(const std::shared_ptr<Foundation::RunLoopSource>& source)
    {
        for (auto& s : schedules)
            s.loop->addSource(source, s.mode);
    }
    void removeSourceEverywhere(const std::shared_ptr<Foundation::RunLoopSource>& source)
    {
        for (auto& s : schedules)
            s.loop->removeSource(source, s.mode);
    }

    Foundation::ErrorPtr start(const Foundation::Dictionary& properties);
    // Verification, the CAs trusted for the target's address, and the client identity.
    void configureTLS(const Foundation::Dictionary& properties, const Foundation::URL& target, bool https);
    // Answers whether a proxy is used.
    bool configureProxy(const Foundation::Dictionary& properties, bool https);
    // Connects a host the host table names to its endpoint.
    void configureHostTable(const Foundation::URL& target, bool https);
    std::string connectionKey(const Foundation::Dictionary& properties) const;

    void socketAction(curl_socket_t fd, int events);
    // The time-out's two ways in: the timer file expired (the deadline came, or an earlier
    // arming did), or the loop's turn for a time-out of "at once".
    void timerFileExpired();
    void timeoutNow();
    void checkFinished();
    void finishTransfer();
    // Takes a driver for the transfer (an idle one of this thread's, or a new one), and hands
    // it back once no transfer is on it.
    bool acquireDriver();
    void releaseDriver();
    void drainBlocking();
    void shutdown();

    static int onSocket(CURL*, curl_socket_t fd, int what, void* userp, void*);
    static int onTimer(CURLM*, long timeoutMs, void* userp);
    static size_t onWrite(char* data, size_t size, size_t count, void* userp);
    static size_t onHeader(char* data, size_t size, size_t count, void* userp);
    static size_t onRead(char* data, size_t size, size_t count, void* userp);
    static curl_socket_t onOpenSocket(void* userp, curlsocktype purpose, curl_sockaddr* address);
};

} // namespace CFNetwork
