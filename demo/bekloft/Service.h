// The demo's beta-testing service, on both listeners under the host "<sha1(token)>.<SDK host>"
// (the certificate carries "*.<SDK host>"):
// - POST "/quillmark/1.0/tokens.mpack": the handshake. The body is decoded with msgpack-c and
//   must be a map holding "device_info", "bundle_info" and "application_token"; the answer is a
//   map granting every permission (valid, send_logs, send_crashes, send_checkpoints, the
//   keep-alive time), plus the update offer when a test set one. A body it cannot read gets 400.
// - POST "/quillmark/1.0/sessions.mpack": one queue file (or crash file). It must decode as one
//   map of four pairs ("bundle_info", "device_info", "sdk_version" and the queue key with its
//   events) with nothing left over, so the array's count matches the events; it is kept and
//   answered 200, else 400. Each event's "log" (the session log in upload form) is unpacked:
//   the .zlog streams inflated and the tail joined give the log's entries.
// Every exchange writes one log line beginning "bekloft: ". "/_demo/bekloft/offer" (POST a JSON
// object of the offer's texts, "force_upgrade" as a number and no other key; an empty body clears it),
// "/_demo/bekloft/valid" ("0" or "1"; empty: "1") and "/_demo/bekloft/status" (a status for
// every later upload answer; empty: 200) choose what the service answers next; a body a switch
// does not take is refused with 400 and changes nothing.
#pragma once

#include "demo/ExchangeLog.h"
#include "demo/Peer.h"
#include "platform/foundation/Value.h"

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

namespace Demo::Beta {

inline constexpr const char* DefaultSDKHost = "sdk.bekloftapp.com";

struct Handshake {
    std::string host; // the Host header the SDK sent
    Foundation::Dictionary document;
};

struct QueueFile {
    std::string host;
    std::string bytes;               // as received
    Foundation::Dictionary document; // decoded by msgpack-c
    std::string queueKey;            // the fourth key ("events", ...)
    Foundation::Array events;
    // For each event with a "log": its entries, decoded (empty when it had no log).
    std::vector<Foundation::Array> logs;
};

class Service : public Peer {
public:
    struct Answer {
        int status = 200;
        std::string body;
        std::string logLine;
    };

    const char* name() const override { return "bekloft"; }
    void registerRoutes(httplib::Server& server, bool overTLS) override;
    // The SDK host and every name one label under it (the per-token hosts).
    std::vector<std::string> hostNames() const override
    {
        return {DefaultSDKHost, std::string("*.") + DefaultSDKHost};
    }

    static constexpr size_t MaxKept = 1000;

    Answer receiveHandshake(std::string_view body, const std::string& host);
    Answer receiveQueueFile(std::string_view body, const std::string& host);

    // The update offer added to every later handshake answer (nothing: none).
    void setUpdateOffer(std::optional<Foundation::Dictionary> offer);
    void setTokenValid(bool valid);
    void setUploadStatus(int status);

    std::vector<Handshake> handshakes() const;
    std::vector<QueueFile> files() const;
    size_t refusedCount() const;
    bool waitForHandshakes(size_t count, std::chrono::milliseconds timeout) const;
    bool waitForFiles(size_t count, std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex m_mutex;
    // The answers carry the log lines, so these keep the exchanges alone.
    ExchangeLog<Handshake> m_handshakes{MaxKept};
    ExchangeLog<QueueFile> m_files{MaxKept};
    size_t m_refused = 0;
    std::optional<Foundation::Dictionary> m_offer;
    bool m_valid = true;
    int m_uploadStatus = 200;
};

// The session log's upload form (a raw holding the .ulog header, the .zlog streams and the
// tail) unpacked into its entries; nothing when it is not one.
std::optional<Foundation::Array> unpackSessionLog(std::string_view raw);

// msgpack-c's reading of one document that must fill the bytes exactly; nothing otherwise.
std::optional<Foundation::Value> decodeDocument(std::string_view bytes);

} // namespace Demo::Beta
