// How a peer of the demo server answers one request it keeps as an exchange (ExchangeLog): the
// status, the body and its type, a redirect's target, and what the exchange's log line says of
// the answer. The peer writes it into the listener's response and ends the line with it:
//
//     PeerAnswer answer{302, "", "text/plain", StoreURL, ""};
//     answer.writeTo(response);
//     record(std::move(exchange), "cadrelle: click of app 42: " + answer.logTail());
#pragma once

#include <string>
#include <utility>

namespace Demo {

struct PeerAnswer {
    // A constructor rather than member defaults, so an answer names only what it has.
    PeerAnswer(int status = 200, std::string body = {}, std::string type = "application/json",
               std::string location = {}, std::string note = {})
        : status(status), body(std::move(body)), type(std::move(type)), location(std::move(location)),
          note(std::move(note))
    {
    }
    int status;
    std::string body;
    std::string type;
    std::string location; // a redirect's target
    std::string note;     // what the log line says of the answer

    // Into the listener's response (httplib::Response, which only the peers' sources include).
    template <class Response> void writeTo(Response& response) const
    {
        response.status = status;
        if (!location.empty())
            response.set_header("Location", location);
        if (!body.empty())
            response.set_content(body, type);
    }

    // "NOTE, STATUS to LOCATION, N bytes over TLS" (no note, no location: neither is said).
    std::string logTail() const
    {
        return (note.empty() ? "" : note + ", ") + std::to_string(status) +
               (location.empty() ? "" : " to " + location) + ", " + std::to_string(body.size()) +
               " bytes over TLS";
    }
};

} // namespace Demo
