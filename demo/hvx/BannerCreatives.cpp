#include "demo/hvx/BannerCreatives.h"

#include "platform/foundation/String.h"

namespace Demo::Ads {

namespace {

struct Unit {
    const char* name;
    int width;
    int height;
    const char* headline;
    const char* line; // the second line, where there is room for one
};

constexpr Unit Units[] = {
    {PhoneBannerUnit, 320, 50, "Келмора Плюс", nullptr},
    {TabletBannerUnit, 468, 60, "Келмора Плюс", "Все сезоны без рекламы"},
    {TabletLeaderboardUnit, 728, 90, "Келмора Плюс: все сезоны без рекламы", "Первый месяц бесплатно"},
};

std::string bannerPage(const Unit& unit, const std::string& landing)
{
    int headline = unit.height >= 90 ? 24 : unit.height >= 60 ? 20 : 17;
    int top = unit.height >= 90 ? 14 : unit.height >= 60 ? 8 : 13;
    std::string page = "<!DOCTYPE html><html><head><meta name=\"viewport\" content=\"width=device-width\">"
                       "<title>Келмора Плюс</title></head>"
                       "<body style=\"margin:0;background:#12355b;color:#ffffff;font:14px sans-serif\">"
                       "<a class=\"hvx-ad\" href=\"" +
                       landing + "\" style=\"color:#ffd75e;text-decoration:none\">";
    page += "<div style=\"padding:" + std::to_string(top) +
            "px 12px 2px 12px;font-size:" + std::to_string(headline) +
            "px;font-weight:bold;color:#ffd75e\">" + unit.headline + "</div>";
    if (unit.line)
        page += "<div style=\"padding:0 12px;font-size:" + std::to_string(unit.height >= 90 ? 18 : 14) +
                "px;color:#ffffff\">" + unit.line + "</div>";
    page += "</a></body></html>";
    return page;
}

std::string interstitialPage(const std::string& landing)
{
    return "<!DOCTYPE html><html><head><meta name=\"viewport\" content=\"width=device-width\">"
           "<title>Келмора Плюс</title></head>"
           "<body style=\"margin:0;background:#12355b;color:#ffffff;font:18px sans-serif;text-align:center\">"
           "<br><br><br><br><br><br><div style=\"padding:160px 24px 16px "
           "24px;font-size:34px;font-weight:bold;color:#ffd75e\">"
           "Келмора Плюс</div>"
           "<div style=\"padding:0 24px 40px 24px\">Все сезоны и новые серии без рекламы. Первый месяц "
           "бесплатно.</div><br>"
           "<a class=\"hvx-ad\" href=\"" +
           landing +
           "\" style=\"display:block;margin:0 48px;padding:16px;background:#ffd75e;color:#12355b;"
           "font-weight:bold;text-decoration:none\">Попробовать</a></body></html>";
}

AdAnswer answerWith(const std::string& slotName, const std::string& origin, std::string body)
{
    std::string slot = Foundation::percentEscape(slotName, "-._~");
    AdAnswer answer;
    answer.headers = {
        {"Content-Type", "text/html; charset=utf-8"},
        {"X-Dudo-Tracking-Urls", origin + AdServer::TrackPrefix + "imp?slot=" + slot},
        {"X-Dudo-Click-Tracking-Urls", origin + AdServer::TrackPrefix + "clk?slot=" + slot},
        {"X-Dudo-Refresh-Rate", "60"},
        {"X-Dudo-Debug-Dialog", "Kelmora demo creative for " + slotName},
    };
    answer.body = std::move(body);
    return answer;
}

} // namespace

std::optional<AdAnswer> creativeForUnit(const std::string& slotName, const std::string& origin)
{
    std::string landing = origin + AdServer::LandingPath;
    if (slotName == InterstitialUnit)
        return answerWith(slotName, origin, interstitialPage(landing));
    for (const Unit& unit : Units)
        if (slotName == unit.name)
            return answerWith(slotName, origin, bannerPage(unit, landing));
    return std::nullopt;
}

} // namespace Demo::Ads
