// The demo server's analytics collector: POST "/aas.do" on the plain and the TLS listener.
// Each body is read with the demo's own envelope reader (checksum included); what was read is
// kept for tests, and every envelope gives one log line ("zorvel: envelope ..." with its
// session records, events and errors, each crash entry decoded with its signal and the function
// the crashed thread stopped in, or "zorvel: refused envelope ..." with the reason). The
// collector answers 200, or 400 for a body it refuses; POST "/_demo/zorvel/status" with a
// status number as its body makes every later answer that status (an empty body: back to 200).
// It keeps the latest 1000 envelopes and bodies, so a server left running stays bounded.
//
//     auto& collector = server.peer<Demo::Analytics::Collector>();
//     collector.waitForEnvelopes(1, std::chrono::seconds(5));
//     auto got = collector.envelopes();
#pragma once

#include "demo/ExchangeLog.h"
#include "demo/Peer.h"
#include "demo/zorvel/EnvelopeReader.h"

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace httplib {
class Server;
}

namespace Demo::Analytics {

class Collector : public Peer {
public:
    struct Answer {
        int status = 200;
        std::string logLine;
    };

    const char* name() const override { return "zorvel"; }
    // Registers "/aas.do" and "/_demo/zorvel/status" on the listener.
    void registerRoutes(httplib::Server& server, bool overTLS) override;

    static constexpr size_t MaxKept = 1000;

    // Reads, keeps and logs one uploaded body; answers the status to reply with.
    Answer receive(std::string_view body);
    void setAnswerStatus(int status);

    std::vector<Envelope> envelopes() const;
    // The bodies received, read or refused, in order.
    std::vector<std::string> bodies() const;
    size_t refusedCount() const;
    // Every envelope read so far, also those no longer kept.
    size_t readCount() const;
    // Waits until at least `count` envelopes were read; answers whether they were.
    bool waitForEnvelopes(size_t count, std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex m_mutex;
    ExchangeLog<std::string> m_bodies{MaxKept};
    ExchangeLog<Envelope> m_envelopes{MaxKept};
    size_t m_refused = 0;
    int m_status = 200;
};

// A crash entry's bytes read with protobuf-c (the demo's own reader generated from the crash
// reporter's schema, never the reporter's decoder): "<signal> <code> in <function of the crashed
// thread's first frame>" ("???" when it has no symbol), or "undecodable".
std::string describeCrashReport(std::string_view bytes);

// The one log line of a read envelope.
std::string describe(const Envelope& envelope, size_t bodySize);

} // namespace Demo::Analytics
