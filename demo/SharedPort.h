// One port that answers plain HTTP and TLS alike, so that a client told one address reaches
// both of the demo server's listeners there: http:// and https:// addresses of the same host
// and port. It accepts each connection, reads its first byte without taking it (a TLS
// connection opens with a handshake record, 0x16; an HTTP request with a letter) and relays
// the connection, byte for byte in both directions, to the plain or the TLS listener on the
// loopback address. The listeners never see the client: they see the relay's own end, which
// this keeps in a table while the connection lasts, so that their logs can still name the
// port the client came in on.
//
//     Demo::SharedPort shared;
//     if (!shared.start(8080, plainPort, tlsPort, &error)) ...
//     // in a listener's log: shared.arrivalPort(request.remote_port).value_or(request.local_port)
//     shared.stop();
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Demo {

class SharedPort {
public:
    SharedPort();
    // Stops.
    ~SharedPort();
    SharedPort(const SharedPort&) = delete;
    SharedPort& operator=(const SharedPort&) = delete;

    // Listens on 127.0.0.1:`port` (0: a free port) and relays each connection to 127.0.0.1's
    // `plainPort` or `tlsPort` by its first byte. False, with the reason in `error`, when the
    // port cannot be had.
    bool start(uint16_t port, uint16_t plainPort, uint16_t tlsPort, std::string* error = nullptr);
    // Closes the port and every relayed connection, and waits for their threads.
    void stop();
    // The port it listens on (0 before the start).
    uint16_t port() const;

    // The port a listener's client came in on, for a connection the listener accepted from
    // `relayPort` (the request's remote port): this port while the relay of that connection
    // lasts; nothing for a connection that did not come through here.
    std::optional<uint16_t> arrivalPort(int relayPort) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Demo
