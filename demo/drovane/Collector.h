// The demo server's performance collector: POST "/mobile/v1/connect" and "/mobile/v1/data" on
// the plain and the TLS listener. Each body is inflated and parsed with the demo's own reader
// and kept for tests with its headers; every document gives one log line ("drovane: connect
// ..." or "drovane: data ...", with "over TLS" on the TLS listener, or "drovane: refused ..."
// with the reason). A connect is answered with a data token, a cross-process id and a report
// period of 10 seconds. POST "/_demo/drovane/status" with "STATUS [BODY]" makes every later
// data answer that status and body ("403 DISABLE_DROVANE"; an empty request body: 200 again).
//
//     server.peer<Demo::Performance::Collector>().waitForData(1, std::chrono::seconds(5));
#pragma once

#include "demo/ExchangeLog.h"
#include "demo/Peer.h"
#include "demo/drovane/DocumentReader.h"

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace httplib {
class Server;
}

namespace Demo::Performance {

struct Received {
    bool connect = false;
    bool overTLS = false;
    std::string licenseKey;                 // "X-App-License-Key"
    std::string contentEncoding;            // "Content-Encoding"
    std::optional<std::string> connectTime; // "X-Drovane-Connect-Time"
    std::optional<std::string> drovaneId;   // "X-Drovane-ID": the agent's own requests never carry it
    size_t bodySize = 0;
    Foundation::Value json;
};

// A document is asked for by its kind: "connect" or "data".
struct KindIs {
    bool operator()(const Received& received, std::string_view kind) const
    {
        return received.connect == (kind == "connect");
    }
};

class Collector : public Peer {
public:
    struct Answer {
        int status = 200;
        std::string body;
        std::string logLine;
    };
    struct Request {
        bool connect = false;
        bool overTLS = false;
        std::string body;
        std::string contentEncoding;
        std::string licenseKey;
        std::optional<std::string> connectTime{};
        std::optional<std::string> drovaneId{};
    };

    static constexpr const char* DataToken = "[4242,7]";
    static constexpr const char* CrossProcessId = "VgMDUF5aGwIFUFhUAQ==";
    static constexpr int ReportPeriod = 10;

    const char* name() const override { return "drovane"; }
    void registerRoutes(httplib::Server& server, bool overTLS) override;

    Answer receive(const Request& request);
    // Every later data answer: this status and body (200 and "" is the normal answer).
    void setDataAnswer(int status, std::string body = {});
    // Every later connect answer is this status without a body (200: the normal answer).
    void setConnectStatus(int status);
    // Limits every later connect answer gives the agent ("report_max_transaction_count",
    // "error_limit", "response_body_limit"), as a production collector does; without them the
    // answer leaves them out and the agent keeps 30 transactions and one error per harvest.
    struct ReportLimits {
        int transactions = 0;
        int errors = 0;
        int responseBody = 0;
    };
    void setReportLimits(std::optional<ReportLimits> limits);

    std::vector<Received> documents() const;
    size_t connectCount() const;
    size_t dataCount() const;
    size_t refusedCount() const;
    bool waitForConnects(size_t count, std::chrono::milliseconds timeout) const;
    bool waitForData(size_t count, std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex m_mutex;
    ExchangeLog<Received, KindIs> m_documents;
    size_t m_refused = 0;
    int m_dataStatus = 200;
    int m_connectStatus = 200;
    std::string m_dataBody;
    std::optional<ReportLimits> m_reportLimits;
};

} // namespace Demo::Performance
