// Where the rich-media kit's servers are: the base addresses ("https://host[:port]/simpleM2M/")
// of the ad endpoint (ad requests), the registration endpoint (the client handshake) and the
// event endpoint (tracking), and the six test servers the "server_domain" parameter picks from
// (each on port 8080). Every default is https: these servers' pages run scripts that reach native
// code. The shell points the setting at the demo server it starts; tests at their loopback
// servers:
//
//     CdHosts::set(CdHosts::allAt("https://127.0.0.1:8443"));
//
// Thread-safe: readers get a copy.
#pragma once

#include <array>
#include <string>

struct CdHosts {
    static constexpr const char* DefaultAdBase = "https://ads.cadrelle.com/simpleM2M/";
    static constexpr const char* DefaultRegistrationBase = "https://cpd.cadrelle.com/simpleM2M/";
    static constexpr const char* DefaultEventBase = "https://track.cadrelle.com/simpleM2M/";

    std::string adBase = DefaultAdBase;
    std::string registrationBase = DefaultRegistrationBase;
    std::string eventBase = DefaultEventBase;
    // "server_domain" "0" to "5": one base for all three endpoints.
    std::array<std::string, 6> testBases = {
        "https://test0.cadrelle.com:8080/simpleM2M/", "https://test1.cadrelle.com:8080/simpleM2M/",
        "https://test2.cadrelle.com:8080/simpleM2M/", "https://test3.cadrelle.com:8080/simpleM2M/",
        "https://test4.cadrelle.com:8080/simpleM2M/", "https://test5.cadrelle.com:8080/simpleM2M/"};

    // Every base at the origin given ("https://host[:port]", no trailing slash), path
    // "/simpleM2M/".
    static CdHosts allAt(const std::string& origin);

    static CdHosts current();
    static void set(CdHosts hosts);
    // Back to the defaults.
    static void reset();
};
