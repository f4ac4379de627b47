#include "demo/hvx/MediationAnswers.h"

#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/String.h"
#include "platform/foundation/Value.h"

#include <httplib.h>

namespace Demo::Ads {

namespace {

using Foundation::Array;
using Foundation::Dictionary;

Dictionary htmlEntry(const std::string& id, const std::string& html, std::optional<std::string> passback = {})
{
    Dictionary data{{"kestor_html", html}};
    if (passback)
        data.set("kestor_passback_url", *passback);
    return Dictionary{{"id", id}, {"adapters", Array{"HVXMAdapterHTML"}}, {"data", data}};
}

std::string jsonText(const Dictionary& document)
{
    auto data = Foundation::JSONSerialization::dataWithJSONObject(Foundation::Value(document), 0, nullptr);
    return data ? data->toString() : std::string("{}");
}

} // namespace

std::string MediationAnswers::drawnBannerHTML(const std::string& slotName)
{
    return "<html><head><style>body { margin: 0; background: #2e7d32; color: #fff; font: 14px sans-serif }"
           " .hvx-mediated { padding: 16px 12px }</style></head>"
           "<body><div class=\"hvx-mediated\">Kelmora mediated ad &middot; " +
           Foundation::escapingHTML(slotName) + "</div></body></html>";
}

std::optional<AdAnswer> MediationAnswers::answer(std::string_view variant, const std::string& slotName)
{
    Array networks;
    if (variant == "waterfall") {
        networks.push_back(Dictionary{{"id", "unknown"}, {"adapters", Array{"HVXMAdapterNotLinked"}}});
        networks.push_back(
            Dictionary{{"id", "custom"},
                       {"adapters", Array{"HVXMAdapterCustomEvents"}},
                       {"data", Dictionary{{"class_name", "HVXBannerView"}, {"label", "demo"}}}});
        networks.push_back(htmlEntry("blank", "<html><body><p></p></body></html>"));
        networks.push_back(htmlEntry(
            "passback",
            "<html><body><script>window.location = 'https://pb.example/none/';</script></body></html>",
            std::string("https://pb.example/none")));
        networks.push_back(htmlEntry("html", drawnBannerHTML(slotName)));
    } else if (variant == "own-ad") {
        networks.push_back(
            Dictionary{{"id", "own-ad"},
                       {"adapters", Array{"HVXMAdapterHarlundPexoraAds"}},
                       {"data", Dictionary{{"pubid", slotName + "_own"}}},
                       {"ad", Dictionary{{"ad_html", drawnBannerHTML(slotName)},
                                         {"ad_base_url", "https://exchange.example/"},
                                         {"debug_dialog", "Prepared mediated ad for " + slotName}}}});
    } else if (variant == "own-extras") {
        networks.push_back(Dictionary{{"id", "own-extras"},
                                      {"adapters", Array{"HVXMAdapterHarlundPexoraAds"}},
                                      {"data", Dictionary{{"pubid", slotName + "_own"}}},
                                      {"extras", Dictionary{{"gw", "demo"}, {"shelf", "new"}, {"rank", 3}}}});
    } else {
        return std::nullopt;
    }
    Dictionary document{
        {"ad_type", "banner"},
        {"qdata", "demo-q-" + slotName},
        {"settings", Dictionary{{"refresh", 0}, {"ad_network_timeout_millis", 2000}}},
        {"ad_networks", networks},
    };
    AdAnswer answer;
    answer.headers = {
        {"Content-Type", "application/json"},
        {"X-Dudo-Mediation", "true"},
        {"Cache-Control", "max-age=300"},
    };
    answer.body = jsonText(document);
    return answer;
}

void MediationAnswers::registerRoutes(httplib::Server& server, AdServer& ads, bool overTLS)
{
    for (const char* path : {ImpressionPath, ClickPath, NoFillPath}) {
        server.Get(path, [&ads, overTLS, path](const httplib::Request& request, httplib::Response& response) {
            Exchange exchange = AdServer::exchangeFor(request, overTLS);
            response.status = 204;
            exchange.status = 204;
            std::string line = std::string("hvx: mediation ping ") + path +
                               (exchange.query.empty() ? std::string() : "?" + exchange.query) + ": 204" +
                               (overTLS ? " over TLS" : "");
            ads.record(std::move(exchange), line);
        });
    }
    server.Post(std::string(DemoPrefix) + "(.+)", [&ads](const httplib::Request& request,
                                                         httplib::Response& response) {
        std::optional<std::string> slot = Foundation::removingPercentEscapes(std::string(request.matches[1]));
        auto refuse = [&] {
            refuseSwitch(response, "a slot's name after mediation/ (%-escapes well formed) and " +
                                       listedWords(Variants) + ", or nothing for plain ads again");
        };
        if (!slot)
            return refuse();
        std::string variant = Foundation::trim(request.body);
        if (variant.empty()) {
            ads.setAdAnswer(*slot, std::nullopt);
            response.status = 204;
            return;
        }
        std::optional<AdAnswer> chosen = answer(variant, *slot);
        if (!chosen)
            return refuse();
        ads.setAdAnswer(*slot, std::move(chosen));
        response.status = 204;
    });
}

} // namespace Demo::Ads
