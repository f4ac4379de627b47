// The trust the shell gives a server that --server names over plain HTTP: the demo server
// hands out the CA of its TLS side at "/_demo/ca.pem" on the same address, and the shell trusts
// that CA for TLS connections to that one host and port alone, where the application's video
// site and SDKs reach the server over https. Nothing is given away by it: whoever answers the
// plain address the user chose already answers everything the application asks there. An
// https:// server is never asked (its certificate must already be trusted, by the system or
// through KELMORA_EXTRA_CA_FILES), and a server that answers no certificate is trusted for
// nothing more.
//
// The CA is fetched beside the launch (ServerCheck), so the address is expected first: TLS
// connections to it made meanwhile (off the main thread) wait until the trust is settled.
//
//     ServerTrust::expectOwnCA(options.server);          // before the launch
//     ...
//     if (auto trusted = ServerTrust::trustOwnCA(options.server))
//         print "kelmora: ... " + *trusted
//     // or, when the server cannot be reached: ServerTrust::forgoOwnCA(options.server);
#pragma once

#include <optional>
#include <string>

struct ServerTrust {
    // The path the demo server answers its CA at.
    static constexpr const char* CAPath = "/_demo/ca.pem";

    // Marks the address of an http:// server as about to be given its own CA (nothing for
    // another URL).
    static void expectOwnCA(const std::string& serverURL);
    // Fetches the CA of an http:// server and trusts it for TLS at the server's host and
    // port; answers that address ("host:port"), or nothing when the URL is not http:// or the
    // server answered no certificate. Either way the address's trust is settled.
    static std::optional<std::string> trustOwnCA(const std::string& serverURL);
    // Settles an expected address with no CA of its own (the server cannot be reached).
    static void forgoOwnCA(const std::string& serverURL);
};
