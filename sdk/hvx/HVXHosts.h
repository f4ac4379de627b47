// Where the ad SDK's servers are: one setting holding the origins ("https://host[:port]") of
// the ad server's static script host, its media host, the mediation reporting host, the bad-ad
// report host and the ad exchange, and the comma-separated click-domain suffixes (each
// beginning with a dot) that mark the vendor's click URLs. Every default is https. The shell
// points the setting at the demo server it starts and tests at their loopback servers:
//
//     HVXHosts::set(HVXHosts::allAt("https://127.0.0.1:8443", ".127.0.0.1"));
//
// Thread-safe: readers get a copy.
#pragma once

#include <string>

struct HVXHosts {
    static constexpr const char* DefaultScriptOrigin = "https://static.harlundads.com";
    static constexpr const char* DefaultMediaOrigin = "https://media.harlundads.com";
    static constexpr const char* DefaultMediationReportingOrigin = "https://mediation.harlundads.com";
    static constexpr const char* DefaultReportOrigin = "https://report.harlundads.com";
    static constexpr const char* DefaultAdExchangeOrigin = "https://exchange.harlundads.com";
    static constexpr const char* DefaultClickDomains =
        ".harlundads.com,.harlundclick.com,.harlundservices.com";

    // The core scripts ("/mads/static/sdk/native/sdk-core-v40.js", "/safa/sdk-core-v40.js").
    std::string scriptOrigin = DefaultScriptOrigin;
    // The MRAID implementation scripts and the publisher toolbar's script.
    std::string mediaOrigin = DefaultMediaOrigin;
    // The mediation pings ("/imp?", "/clk?", "/nofill?").
    std::string mediationReportingOrigin = DefaultMediationReportingOrigin;
    // The bad-ad report ("/s/reportAd") unless the stored "bad_ad_report_path" names another.
    std::string reportOrigin = DefaultReportOrigin;
    // The base URL of passback creatives.
    std::string adExchangeOrigin = DefaultAdExchangeOrigin;
    // The built-in click domains, used when the stored "as_domains" is empty.
    std::string clickDomains = DefaultClickDomains;

    // Every origin set to the one given, with these click domains.
    static HVXHosts allAt(const std::string& origin, const std::string& clickDomains);

    static HVXHosts current();
    static void set(HVXHosts hosts);
    // Back to the defaults.
    static void reset();
};
