// One HTTP request of the agent over the platform's URL connection, reported to a delegate
// (ZorvelHttpAsyncTaskDelegate) on the thread whose run loop carries it. The request ignores
// local and remote cached data and handles no cookies. Started at once, the task runs in the
// main run loop; not started, the caller tags it and starts it later with startInRunLoop. The
// task stays alive while its connection runs. Every answer is bounded (BodyLimit,
// TotalTimeLimit): past either the task fails as on any connection error (requestDidFail with
// the platform's -1103 or -1001).
//
//     auto task = ZorvelHttpAsyncTask::sendMethod("POST", url, body, headers, 20, uploader, false);
//     task->setTag(blockIdentifier);
//     Dispatch::Queue::main().async([task] { task->startInRunLoop(Foundation::RunLoop::current()); });
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/network/MutableURLRequest.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Foundation {
class URLConnection;
}
class ZorvelHttpAsyncTaskDelegate;

class ZorvelHttpAsyncTask : public Foundation::Named<ZorvelHttpAsyncTask, "ZorvelHttpAsyncTask"> {
public:
    static constexpr int32_t DefaultTimeoutSeconds = 20;
    // The collector answers an upload with its status and at most a short text, a few hundred
    // bytes; 64 KB is past any answer an agent exchange reads.
    static constexpr uint64_t BodyLimit = 64 * 1024;
    // Three idle time-outs: room for a large report to go up over a slow network, and an end
    // to an answer trickled for ever.
    static constexpr std::chrono::seconds TotalTimeLimit{3 * DefaultTimeoutSeconds};

    static std::shared_ptr<ZorvelHttpAsyncTask>
    sendMethod(const std::string& method, const std::optional<Foundation::URL>& url,
               const std::optional<Foundation::Data>& body,
               const std::optional<Foundation::Dictionary>& headerFields, int32_t timeoutInterval,
               std::shared_ptr<ZorvelHttpAsyncTaskDelegate> delegate, bool startImmediately = true,
               uint64_t bodyLimit = BodyLimit);
    static std::shared_ptr<ZorvelHttpAsyncTask> get(const std::string& url,
                                                    std::shared_ptr<ZorvelHttpAsyncTaskDelegate> delegate);
    static std::shared_ptr<ZorvelHttpAsyncTask> get(const std::string& url,
                                                    const std::optional<Foundation::Dictionary>& headerFields,
                                                    std::shared_ptr<ZorvelHttpAsyncTaskDelegate> delegate);
    static std::shared_ptr<ZorvelHttpAsyncTask> post(const std::string& url,
                                                     const std::optional<Foundation::Data>& body,
                                                     std::shared_ptr<ZorvelHttpAsyncTaskDelegate> delegate);
    static std::shared_ptr<ZorvelHttpAsyncTask>
    post(const std::string& url, const std::optional<Foundation::Data>& body,
         const std::optional<Foundation::Dictionary>& headerFields,
         std::shared_ptr<ZorvelHttpAsyncTaskDelegate> delegate);
    // Every entry as "key=value" joined by "&", in the dictionary's order, nothing escaped.
    static std::string queryDictionaryToString(const Foundation::Dictionary& query);
    // "<protocol or http>://<host>[:<port> unless 0 or 80][/<path>][?<query>]".
    static std::optional<Foundation::URL> urlWithProtocol(const std::optional<std::string>& protocol,
                                                          const std::optional<std::string>& host, int port,
                                                          const std::optional<std::string>& path,
                                                          const std::optional<Foundation::Value>& query);
    // The request as every agent exchange builds it (an exchange whose answers are larger than
    // BodyLimit names its own limit).
    static std::shared_ptr<Foundation::MutableURLRequest>
    makeRequest(const std::string& method, const std::optional<Foundation::URL>& url,
                const std::optional<Foundation::Data>& body,
                const std::optional<Foundation::Dictionary>& headerFields, int32_t timeoutInterval,
                uint64_t bodyLimit = BodyLimit);

    ZorvelHttpAsyncTask() = default;
    ~ZorvelHttpAsyncTask() override;

    // Schedules the connection in the loop's default mode and starts it.
    void startInRunLoop(Foundation::RunLoop& loop);
    // Stops the connection; the delegate hears nothing afterwards.
    void cancelTask();

    std::shared_ptr<Foundation::URLConnection> connection() const;
    std::optional<std::string> tag() const;
    void setTag(std::optional<std::string> tag);
    Foundation::Dictionary& taskParams() { return m_taskParams; }
    unsigned long backgroundTask() const { return m_backgroundTask; }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<Foundation::URLConnection> m_connection;
    std::optional<std::string> m_tag;
    Foundation::Dictionary m_taskParams;
    unsigned long m_backgroundTask = 0; // the platform's invalid background task
};
