// One URL load as an operation of the upload queue: the connection runs on the SDK's own network
// thread ("Bekloft Network Runloop Thread"), with a 61-second time-out of its own (a silent
// server finishes the operation with the URL error -1001), and the outcome (body, response,
// error) goes to the completion block on the SDK queue. A cancelled operation finishes without
// calling the block. The handshake and every file upload are such operations. The answer's body
// is bounded (AnswerLimit): past it the load fails with the URL error -1103, which is no
// transient failure, so the upload is given up, not retried. The 61-second time-out runs from the
// start whatever the server sends, so it is the load's total time limit as well.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Timer.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLRequest.h"
#include "platform/network/URLResponse.h"
#include "platform/uikit/Application.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class BKURLConnectionOperation
    : public Foundation::Named<BKURLConnectionOperation, "BKURLConnectionOperation", Foundation::Operation> {
public:
    using CompletionHandler =
        std::function<void(const std::shared_ptr<BKURLConnectionOperation>& operation,
                           const std::optional<Foundation::Data>& body,
                           const Foundation::URLResponsePtr& response, const Foundation::ErrorPtr& error)>;

    static constexpr double TimeoutSeconds = 61;
    // The service answers the handshake with a map of five flags and, at most, an update offer (a
    // version and its notes: a few kilobytes), and an upload with a status and a short text.
    // 64 KB is past any answer the SDK reads.
    static constexpr uint64_t AnswerLimit = 64 * 1024;

    // Nothing when the URL loading cannot handle the request.
    static std::shared_ptr<BKURLConnectionOperation> create(const Foundation::URLRequestPtr& request,
                                                            CompletionHandler handler);
    // With a stream path, a connection that needs the body again gets a new stream over that file.
    static std::shared_ptr<BKURLConnectionOperation> create(const Foundation::URLRequestPtr& request,
                                                            std::optional<std::string> streamPath,
                                                            CompletionHandler handler);

    void start() override;
    void cancel() override;
    bool isConcurrent() const override { return true; }

    const Foundation::URLRequestPtr& request() const { return m_request; }
    // The network thread, created once.
    static std::shared_ptr<Foundation::Thread> _networkThread();

    BKURLConnectionOperation(Foundation::URLRequestPtr request, std::optional<std::string> streamPath,
                             CompletionHandler handler);

private:
    class Delegate;
    friend class Delegate;

    void _start();
    void _cancel();
    void _timeout();
    void _finish(std::optional<Foundation::Data> body, Foundation::URLResponsePtr response,
                 Foundation::ErrorPtr error);
    void dropConnectionAndTimer();
    void endBackgroundTask();

    const Foundation::URLRequestPtr m_request;
    const std::optional<std::string> m_streamPath;
    CompletionHandler m_handler;
    // Touched on the network thread only.
    std::shared_ptr<Foundation::URLConnection> m_connection;
    Foundation::URLResponsePtr m_response;
    Foundation::Data m_data;
    std::shared_ptr<Foundation::Timer> m_timeoutTimer;
    std::atomic<UIKit::BackgroundTaskIdentifier> m_backgroundTaskID{UIKit::BackgroundTaskInvalid};
    bool m_done = false;
};
