#include "demo/drovane/Collector.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/String.h"
#include "platform/foundation/URL.h"

#include <httplib.h>

namespace Demo::Performance {

namespace {

std::string tlsSuffix(bool overTLS)
{
    return overTLS ? " over TLS" : "";
}

// The measured requests a data document lists, one "URL status" a line after the summary, so the
// demo log shows which of the application's requests the agent saw (at most 100 of them).
std::string transactionList(const Foundation::Array& transactions)
{
    constexpr size_t Shown = 100;
    std::string list;
    for (size_t i = 0; i < transactions.size() && i < Shown; ++i) {
        const Foundation::Value& transaction = transactions[i];
        // The agent sends no user part; one that came anyway is not printed either.
        list += "\n  " + Foundation::URL::stringWithoutUserInfo(transaction.at(0).stringValue()) + " " +
                transaction.at(3).stringValue();
        if (int64_t error = transaction.at(4).integerValue(); error != 0)
            list += " error " + std::to_string(error);
    }
    if (transactions.size() > Shown)
        list += "\n  ... and " + std::to_string(transactions.size() - Shown) + " more";
    return list;
}

} // namespace

void Collector::registerRoutes(httplib::Server& server, bool overTLS)
{
    for (bool connect : {true, false}) {
        server.Post(connect ? "/mobile/v1/connect" : "/mobile/v1/data",
                    [this, connect, overTLS](const httplib::Request& request, httplib::Response& response) {
                        Request received{.connect = connect,
                                         .overTLS = overTLS,
                                         .body = request.body,
                                         .contentEncoding = request.get_header_value("Content-Encoding"),
                                         .licenseKey = request.get_header_value("X-App-License-Key")};
                        if (request.has_header("X-Drovane-Connect-Time"))
                            received.connectTime = request.get_header_value("X-Drovane-Connect-Time");
                        if (request.has_header("X-Drovane-ID"))
                            received.drovaneId = request.get_header_value("X-Drovane-ID");
                        Answer answer = receive(received);
                        response.status = answer.status;
                        response.set_content(answer.body, "application/json");
                    });
    }
    server.Post(switchPath("status"), [this](const httplib::Request& request, httplib::Response& response) {
        std::string text = Foundation::trim(request.body);
        if (text.empty()) {
            setDataAnswer(200);
            response.status = 204;
            return;
        }
        size_t space = text.find(' ');
        std::optional<int64_t> status = Foundation::exactIntegerValue(text.substr(0, space));
        if (!status || *status < 100 || *status > 599)
            return refuseSwitch(response, "\"STATUS [BODY]\": an HTTP status from 100 to 599 and the body "
                                          "of every later data answer, or nothing for 200");
        setDataAnswer(int(*status), space == std::string::npos ? std::string() : text.substr(space + 1));
        response.status = 204;
    });
}

Collector::Answer Collector::receive(const Request& request)
{
    // The listener's HTTP layer inflates a "deflate" body itself when it can: a body that no
    // longer starts as a zlib stream (0x78) arrives decoded.
    std::string_view encoding = request.contentEncoding;
    if (encoding == "deflate" && (request.body.empty() || uint8_t(request.body[0]) != 0x78))
        encoding = "identity";
    ReadResult read = readDocument(request.body, encoding);
    std::string error = read.error;
    std::optional<ConnectDocument> connect;
    std::optional<DataDocument> data;
    if (read.json) {
        if (request.connect)
            connect = connectDocument(*read.json, &error);
        else
            data = dataDocument(*read.json, &error);
    }
    Answer answer;
    {
        std::lock_guard lock(m_mutex);
        if (!connect && !data) {
            ++m_refused;
            answer.status = 400;
            answer.logLine = "drovane: refused " + std::string(request.connect ? "connect" : "data") +
                             " document of " + std::to_string(request.body.size()) + " bytes" +
                             tlsSuffix(request.overTLS) + ": " + error;
        } else {
            if (connect && m_connectStatus != 200) {
                answer.status = m_connectStatus;
                answer.logLine = "drovane: connect" + tlsSuffix(request.overTLS) + " answered " +
                                 std::to_string(m_connectStatus);
            } else if (connect) {
                answer.body = std::string("{\"data_token\":") + DataToken + ",\"cross_process_id\":\"" +
                              CrossProcessId + "\",\"server_timestamp\":1700000000,\"data_report_period\":" +
                              std::to_string(ReportPeriod) + ",\"collect_network_errors\":true";
                if (m_reportLimits)
                    answer.body +=
                        ",\"report_max_transaction_count\":" + std::to_string(m_reportLimits->transactions) +
                        ",\"error_limit\":" + std::to_string(m_reportLimits->errors) +
                        ",\"response_body_limit\":" + std::to_string(m_reportLimits->responseBody);
                answer.body += "}";
                answer.logLine = "drovane: connect" + tlsSuffix(request.overTLS) + " from " +
                                 connect->application[0].stringValue() + " " +
                                 connect->application[1].stringValue() + " (" +
                                 connect->application[2].stringValue() + ") on " +
                                 connect->device[2].stringValue() + " " + connect->device[1].stringValue() +
                                 ", agent " + connect->device[4].stringValue();
            } else {
                answer.status = m_dataStatus;
                answer.body = m_dataBody;
                answer.logLine = "drovane: data" + tlsSuffix(request.overTLS) + ", " +
                                 std::to_string(request.body.size()) + " bytes (" +
                                 (request.contentEncoding.empty() ? "identity" : request.contentEncoding) +
                                 "): " + std::to_string(data->transactions.size()) + " transaction(s), " +
                                 std::to_string(data->errors.size()) + " error(s), " +
                                 std::to_string(data->measurements.size()) + " measurement(s); answered " +
                                 std::to_string(answer.status) + transactionList(data->transactions);
            }
        }
    }
    if (!connect && !data)
        Foundation::log("%s", answer.logLine);
    else
        m_documents.record(Received{.connect = request.connect,
                                    .overTLS = request.overTLS,
                                    .licenseKey = request.licenseKey,
                                    .contentEncoding = request.contentEncoding,
                                    .connectTime = request.connectTime,
                                    .drovaneId = request.drovaneId,
                                    .bodySize = request.body.size(),
                                    .json = *read.json},
                           answer.logLine);
    return answer;
}

void Collector::setReportLimits(std::optional<ReportLimits> limits)
{
    std::lock_guard lock(m_mutex);
    m_reportLimits = limits;
}

void Collector::setConnectStatus(int status)
{
    std::lock_guard lock(m_mutex);
    m_connectStatus = status;
}

void Collector::setDataAnswer(int status, std::string body)
{
    std::lock_guard lock(m_mutex);
    m_dataStatus = status;
    m_dataBody = std::move(body);
}

std::vector<Received> Collector::documents() const
{
    return m_documents.exchanges();
}

size_t Collector::connectCount() const
{
    return m_documents.count("connect");
}

size_t Collector::dataCount() const
{
    return m_documents.count("data");
}

size_t Collector::refusedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_refused;
}

bool Collector::waitForConnects(size_t count, std::chrono::milliseconds timeout) const
{
    return m_documents.waitFor("connect", count, timeout);
}

bool Collector::waitForData(size_t count, std::chrono::milliseconds timeout) const
{
    return m_documents.waitFor("data", count, timeout);
}

} // namespace Demo::Performance
