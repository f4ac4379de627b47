// The demo ad server's mediation answers and reporting host. For a slot switched to mediation
// the ad endpoint answers "X-Dudo-Mediation: true" with a JSON configuration (cacheable for
// five minutes); the mediation pings "/imp", "/clk" and "/nofill" are answered 204 and kept as
// exchanges like every other request.
//
//   POST /_demo/hvx/mediation/<slot name>   body: the variant, or empty for plain ads again
//     "waterfall"   an unknown adapter, a custom event naming the SDK's banner view (a class that
//                   may be made by name but is no custom event), a blank HTML creative
//                   (it times out after 2 s), an HTML passback and an HTML banner that draws
//     "own-ad"      the SDK's own network with a prepared "ad" (no ad fetch for it)
//     "own-extras"  the SDK's own network with "extras" string pairs ("gw" among them)
#pragma once

#include "demo/hvx/AdServer.h"

#include <optional>
#include <string>
#include <string_view>

namespace Demo::Ads {

class MediationAnswers {
public:
    static constexpr const char* ImpressionPath = "/imp";
    static constexpr const char* ClickPath = "/clk";
    static constexpr const char* NoFillPath = "/nofill";
    static constexpr const char* DemoPrefix = "/_demo/hvx/mediation/";
    // The variants the switch takes.
    static constexpr const char* Variants[] = {"waterfall", "own-ad", "own-extras"};

    // The ad answer of that variant for the slot; none for an unknown variant.
    static std::optional<AdAnswer> answer(std::string_view variant, const std::string& slotName);
    // The HTML banner the "waterfall" variant ends with.
    static std::string drawnBannerHTML(const std::string& slotName);

    // The switch and the reporting routes, on `ads`' record.
    static void registerRoutes(httplib::Server& server, AdServer& ads, bool overTLS);
};

} // namespace Demo::Ads
