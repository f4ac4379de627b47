// One peer of the demo server: the server side of one SDK (its collector, ad server or
// service). The demo server makes every peer from one list (DemoServer.cpp), registers each
// peer's routes on both listeners, puts the host names a peer answers for into the host table
// and the certificate, and hands a test the peer by its type:
//
//     auto& ads = server.peer<Demo::Ads::AdServer>();
//
// A peer reads what its SDK sends with code of its own or an independent library, never with
// the SDK's reader; it keeps what it received for tests, writes one log line per exchange, and
// takes its switches (what it answers next) under "/_demo/<name>/".
#pragma once

#include "platform/foundation/String.h"

#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace httplib {
class Server;
}

namespace Demo {

class Peer {
public:
    virtual ~Peer() = default;

    // The peer's word ("zorvel", "hvx", ...): its switches are under "/_demo/<name>/".
    virtual const char* name() const = 0;
    // Registers the peer's routes and switches on a listener (the TLS one when `overTLS`).
    virtual void registerRoutes(httplib::Server& server, bool overTLS) = 0;
    // Host names (or "*.<name>" wildcards) the peer answers for besides the server's address.
    virtual std::vector<std::string> hostNames() const { return {}; }

    // "/_demo/<name>/<what>": where one of its switches is.
    std::string switchPath(const std::string& what) const
    {
        return "/_demo/" + std::string(name()) + "/" + what;
    }
};

// Words as a switch's refusal lists them: "a", "a or b", "a, b or c".
template <class Words> std::string listedWords(const Words& words)
{
    std::string list;
    const size_t count = std::size(words);
    size_t at = 0;
    for (const auto& word : words) {
        if (at > 0)
            list += at + 1 == count ? " or " : ", ";
        list += std::string(word);
        ++at;
    }
    return list;
}

// How every switch (a POST under "/_demo/") refuses a body it does not take: 400 with one line
// of plain text naming what it takes, which --demo-switch prints and a curl shows, never an empty
// answer. `takes` completes "the switch takes ...".
//
//     if (text != "on" && text != "off")
//         return refuseSwitch(response, "on or off");
template <class Response> void refuseSwitch(Response& response, std::string_view takes)
{
    response.status = 400;
    response.set_content("the switch takes " + std::string(takes) + "\n", "text/plain; charset=utf-8");
}

// A request header a peer kept, by its name in any case (empty when absent).
inline std::string headerNamed(const std::map<std::string, std::string>& headers, std::string_view name)
{
    for (const auto& [key, value] : headers)
        if (Foundation::equalIgnoringCase(key, name))
            return value;
    return {};
}

} // namespace Demo
