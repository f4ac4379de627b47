#include "demo/zorvel/Collector.h"

#include "demo/zorvel/peer_crash_report.pb-c.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/String.h"

#include <httplib.h>

#include <memory>

namespace Demo::Analytics {

std::string describeCrashReport(std::string_view bytes)
{
    // "zvcrash", the version byte 1, then one CrashReport message.
    constexpr std::string_view magic = "zvcrash";
    if (bytes.size() <= magic.size() + 1 || bytes.substr(0, magic.size()) != magic ||
        bytes[magic.size()] != 1)
        return "undecodable";
    std::unique_ptr<Zvcrashpeer__CrashReport, void (*)(Zvcrashpeer__CrashReport*)> report(
        zvcrashpeer__crash_report__unpack(nullptr, bytes.size() - magic.size() - 1,
                                          reinterpret_cast<const uint8_t*>(bytes.data()) + magic.size() + 1),
        [](Zvcrashpeer__CrashReport* message) {
            zvcrashpeer__crash_report__free_unpacked(message, nullptr);
        });
    if (!report)
        return "undecodable";
    std::string top = "???";
    for (size_t i = 0; i < report->n_threads; ++i) {
        const Zvcrashpeer__CrashReport__Thread* thread = report->threads[i];
        if (thread->crashed && thread->n_frames > 0 && thread->frames[0]->symbol)
            top = thread->frames[0]->symbol->name;
    }
    return std::string(report->signal->name) + " " + report->signal->code + " in " + top;
}

std::string describe(const Envelope& envelope, size_t bodySize)
{
    std::string line = "zorvel: envelope " + std::to_string(bodySize) + " bytes, format " +
                       std::to_string(envelope.formatVersion) + ", agent " +
                       std::to_string(envelope.agentVersion) + ", device family " +
                       std::to_string(envelope.deviceFamily) + ", app " + envelope.appVersion + ": " +
                       std::to_string(envelope.sessions.size()) + " session record(s)";
    for (const SessionRecord& session : envelope.sessions) {
        line += " [" + std::to_string(session.events.size()) + " event(s)";
        for (size_t i = 0; i < session.events.size() && i < 5; ++i)
            line += (i ? ", " : " ") + session.events[i].name;
        if (session.events.size() > 5)
            line += ", ...";
        line += "; " + std::to_string(session.errors.size()) + " error(s)";
        for (const ErrorEntry& error : session.errors)
            if (error.type == 3)
                line += ", crash report " + std::to_string(error.report ? error.report->size() : 0) +
                        " bytes: " + describeCrashReport(error.report.value_or(std::string()));
        line += "]";
    }
    return line + ", checksum good";
}

void Collector::registerRoutes(httplib::Server& server, bool)
{
    server.Post("/aas.do", [this](const httplib::Request& request, httplib::Response& response) {
        Answer answer = receive(request.body);
        response.status = answer.status;
    });
    server.Post(switchPath("status"), [this](const httplib::Request& request, httplib::Response& response) {
        std::optional<int64_t> status = Foundation::exactIntegerValue(Foundation::trim(request.body));
        if (!request.body.empty() && (!status || *status < 100 || *status > 599))
            return refuseSwitch(response, "an HTTP status from 100 to 599 for every later report, or "
                                          "nothing for 200");
        setAnswerStatus(status ? int(*status) : 200);
        response.status = 204;
    });
}

Collector::Answer Collector::receive(std::string_view body)
{
    ReadResult result = readEnvelope(body);
    Answer answer;
    {
        std::lock_guard lock(m_mutex);
        if (result.envelope) {
            answer.logLine = describe(*result.envelope, body.size());
            answer.status = m_status;
        } else {
            answer.logLine =
                "zorvel: refused envelope of " + std::to_string(body.size()) + " bytes: " + result.error;
            ++m_refused;
            answer.status = m_status == 200 ? 400 : m_status;
        }
    }
    // The body before its envelope, so a test that saw the envelope finds its body too.
    m_bodies.record(std::string(body), answer.logLine);
    if (result.envelope)
        m_envelopes.record(std::move(*result.envelope), "");
    return answer;
}

void Collector::setAnswerStatus(int status)
{
    std::lock_guard lock(m_mutex);
    m_status = status;
}

std::vector<Envelope> Collector::envelopes() const
{
    return m_envelopes.exchanges();
}

std::vector<std::string> Collector::bodies() const
{
    return m_bodies.exchanges();
}

size_t Collector::readCount() const
{
    return m_envelopes.recorded();
}

size_t Collector::refusedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_refused;
}

bool Collector::waitForEnvelopes(size_t count, std::chrono::milliseconds timeout) const
{
    return m_envelopes.waitForRecorded(count, timeout);
}

} // namespace Demo::Analytics
