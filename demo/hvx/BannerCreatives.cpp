#include "demo/hvx/BannerCreatives.h"

#include "platform/foundation/String.h"

namespace Demo::Ads {

namespace Embedded {
extern const char creatives_css[];
extern const std::size_t creatives_css_size;
} // namespace Embedded

namespace {

struct Unit {
    const char* name;
    const char* size; // the size class of the page's body, which the sheet lays each banner out by
    const char* headline;
    const char* line; // the second line, where there is room for one
};

constexpr Unit Units[] = {
    {PhoneBannerUnit, "hvx-320x50", "Келмора Плюс", nullptr},
    {TabletBannerUnit, "hvx-468x60", "Келмора Плюс", "Все сезоны без рекламы"},
    {TabletLeaderboardUnit, "hvx-728x90", "Келмора Плюс: все сезоны без рекламы", "Первый месяц бесплатно"},
};

// A page of the creatives' one style sheet, its body of the given classes holding `content`.
std::string creativePage(const std::string& bodyClasses, const std::string& content)
{
    return "<!DOCTYPE html><html><head><meta name=\"viewport\" content=\"width=device-width\">"
           "<title>Келмора Плюс</title><style>" +
           std::string(Embedded::creatives_css, Embedded::creatives_css_size) +
           "</style></head><body class=\"" + bodyClasses + "\">" + content + "</body></html>";
}

std::string bannerPage(const Unit& unit, const std::string& landing)
{
    std::string link = "<a class=\"hvx-ad\" href=\"" + landing + "\"><div class=\"hvx-headline\">" +
                       unit.headline + "</div>";
    if (unit.line)
        link += "<div class=\"hvx-line\">" + std::string(unit.line) + "</div>";
    return creativePage(std::string("hvx-banner ") + unit.size, link + "</a>");
}

std::string interstitialPage(const std::string& landing)
{
    return creativePage("hvx-interstitial",
                        "<div class=\"hvx-offer\"><div class=\"hvx-headline\">Келмора Плюс</div>"
                        "<div class=\"hvx-line\">Все сезоны и новые серии без рекламы. Первый месяц "
                        "бесплатно.</div><a class=\"hvx-ad\" href=\"" +
                            landing + "\">Попробовать</a></div>");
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
