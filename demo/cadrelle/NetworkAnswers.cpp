#include "demo/cadrelle/NetworkAnswers.h"

#include "platform/foundation/String.h"

#include <algorithm>

namespace Demo::Cadrelle {

namespace Embedded {
extern const char creative_html[];
extern const std::size_t creative_html_size;
extern const char answers_html[];
extern const std::size_t answers_html_size;
extern const char landing_html[];
extern const std::size_t landing_html_size;
extern const char rich_html[];
extern const std::size_t rich_html_size;
extern const char expanded_html[];
extern const std::size_t expanded_html_size;
extern const char frame_html[];
extern const std::size_t frame_html_size;
extern const char reloop_html[];
extern const std::size_t reloop_html_size;
} // namespace Embedded

const Creative* creativeNamed(std::string_view name)
{
    const Creative* found = std::find_if(std::begin(Creatives), std::end(Creatives),
                                         [&](const Creative& each) { return name == each.name; });
    return found == std::end(Creatives) ? nullptr : found;
}

std::string creativePage(const Creative& creative, const PageFacts& facts)
{
    using Foundation::escapingHTML;
    std::string link = creative.links ? "<a class=\"body\" href=\"" + escapingHTML(facts.clickURL) + "\">"
                                      : std::string("<span class=\"body\">");
    const std::pair<const char*, std::string> fills[] = {
        {"{{KIND}}", escapingHTML(facts.kind)},
        {"{{ERROR}}", escapingHTML(creative.error ? creative.error : "")},
        {"{{WIDTH}}", std::to_string(facts.width)},
        {"{{HEIGHT}}", std::to_string(facts.height)},
        {"{{CID}}", escapingHTML(facts.cid)},
        {"{{LINK_OPEN}}", link},
        {"{{LINK_CLOSE}}", creative.links ? "</a>" : "</span>"},
        {"{{TITLE}}", creative.title},
        {"{{NOTE}}", creative.note},
        {"{{OFFER}}", creative.links ? "Установить" : "Kelmora"},
        {"{{MORE}}", creative.links && facts.kind == "fullscreen"
                         ? "<a class=\"more\" href=\"" + escapingHTML(facts.landingURL) + "\">Подробнее</a>"
                         : std::string()},
        {"{{RICH}}", escapingHTML(creative.rich ? creative.rich : "")},
        {"{{ORIGIN}}", escapingHTML(creative.rich ? facts.origin : "")},
        {"{{POSITION}}", escapingHTML(creative.rich ? facts.closePosition : "")},
        {"{{RICH_PAGE}}",
         creative.rich ? std::string(Embedded::rich_html, Embedded::rich_html_size) : std::string()},
        {"{{ANSWERS}}",
         creative.error ? std::string(Embedded::answers_html, Embedded::answers_html_size) : std::string()},
    };
    std::string page(Embedded::creative_html, Embedded::creative_html_size);
    for (const auto& [marker, text] : fills)
        page = Foundation::replaceOccurrences(page, marker, text);
    return page;
}

std::string landingPage(const std::string& clickURL)
{
    return Foundation::replaceOccurrences(std::string(Embedded::landing_html, Embedded::landing_html_size),
                                          "{{CLICK_URL}}", Foundation::escapingHTML(clickURL));
}

std::optional<std::string> richPage(std::string_view name)
{
    if (name == "expanded")
        return std::string(Embedded::expanded_html, Embedded::expanded_html_size);
    if (name == "frame")
        return std::string(Embedded::frame_html, Embedded::frame_html_size);
    if (name == "reloop")
        return std::string(Embedded::reloop_html, Embedded::reloop_html_size);
    return std::nullopt;
}

std::string demoMovie()
{
    // An "ftyp" box of 24 bytes: brand "isom", version 512, compatible with "isom" and "mp41".
    static const unsigned char box[] = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm',
                                        0, 0, 2, 0,  'i', 's', 'o', 'm', 'm', 'p', '4', '1'};
    return std::string(reinterpret_cast<const char*>(box), sizeof box);
}

std::string handshakeReply(std::string_view status, std::string_view cid, std::string_view cuid,
                           const std::vector<std::pair<std::string, std::string>>& adapters)
{
    using Foundation::escapingHTML;
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<handShake status=\"" + escapingHTML(status) + "\">";
    auto element = [&](std::string_view name, std::string_view text) {
        xml.append("<")
            .append(name)
            .append(">")
            .append(escapingHTML(text))
            .append("</")
            .append(name)
            .append(">");
    };
    if (!cid.empty())
        element("cid", cid);
    if (!cuid.empty())
        element("cuid", cuid);
    for (const auto& [name, value] : adapters)
        element(name, value);
    return xml + "</handShake>\n";
}

std::vector<std::pair<std::string, std::string>> decodePairs(std::string_view text)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string& part : Foundation::componentsSeparatedByString(text, "&")) {
        if (part.empty())
            continue;
        size_t equals = part.find('=');
        std::string name = part.substr(0, equals);
        std::string value = equals == std::string::npos ? std::string() : part.substr(equals + 1);
        pairs.emplace_back(Foundation::removingPercentEscapes(name).value_or(name),
                           Foundation::removingPercentEscapes(value).value_or(value));
    }
    return pairs;
}

} // namespace Demo::Cadrelle
