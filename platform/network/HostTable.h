// The process's host table: host names that stand for servers on this machine, each mapped to
// a loopback address and port. Whatever connects by host name looks here before it asks DNS:
// the HTTP engine (a request to a table name connects to the table's address; the URL, the
// Host header and the TLS server name stay the name's), reachability (a table name is local,
// answered at once) and sockets (resolve() is the one lookup for a name and a port). A name
// not in the table goes through the system's lookup as before, unless that lookup is turned
// off (setSystemLookup(false), as the test main does): then only the table, numeric addresses
// and "localhost" resolve, and every other name fails at once as a name that does not resolve,
// so nothing asks the network.
//
// The demo server fills the table for the peers it plays and tests fill it for their servers,
// so a configured host name reaches a server on 127.0.0.1 and nothing asks DNS for it:
//
//     HostTable::add("ads.example", {"127.0.0.1", server.port()});        // any port of the name
//     HostTable::add("ads.example", 443, {"127.0.0.1", server.tlsPort()}); // https only
//     ...
//     HostTable::remove("ads.example");
//
// A name "*.example" stands for every name one label under "example" ("a1b2.example", not
// "example" itself nor "x.a1b2.example"), as a certificate's wildcard does; an entry for the
// exact name wins over it. Names compare without regard to ASCII case or a final dot. An entry for the port
// asked for wins over the name's entry for any port. Adding an entry that is not a host name or not a
// loopback address raises (the table is only for servers on this machine). Thread-safe.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CFNetwork {

class HostTable {
public:
    struct Endpoint {
        std::string address; // numeric loopback: 127.x.y.z or ::1
        uint16_t port = 0;   // 0: the port the connection asked for
        bool operator==(const Endpoint&) const = default;
    };

    // Maps the name, on any port, to the endpoint (replacing what the name had on any port).
    static void add(std::string_view name, const Endpoint& endpoint);
    // Maps the name on `port` alone.
    static void add(std::string_view name, uint16_t port, const Endpoint& endpoint);
    // Removes every entry of the name.
    static void remove(std::string_view name);
    static void removeAll();

    // Where a connection to name:port goes (the port filled in); nothing when the table does
    // not have the name on that port. Port 0 asks for any entry of the name (the one for any
    // port first), as reachability does.
    static std::optional<Endpoint> lookup(std::string_view name, uint16_t port);
    // Whether the table has the name, on any port.
    static bool contains(std::string_view name);

    // The addresses a socket connects to for name:port, in the order to try them: the table's
    // endpoint, else the numeric address the name is, else the system's lookup (DNS). Empty,
    // with the lookup's reason in `error`, when the name does not resolve.
    static std::vector<sockaddr_storage> resolve(std::string_view name, uint16_t port,
                                                 std::string* error = nullptr);

    // Whether a name outside the table may go to the system's lookup (on by default).
    static void setSystemLookup(bool allowed);
    // Whether the system's lookup may be asked for `name` ("localhost" and numeric addresses
    // always may: they never leave the machine).
    static bool mayLookUp(std::string_view name);
};

} // namespace CFNetwork
