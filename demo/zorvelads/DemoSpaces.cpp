#include "demo/zorvelads/DemoSpaces.h"

#include "platform/foundation/String.h"

#include <array>
#include <map>

namespace Demo::ZorvelAds::Spaces {

namespace Embedded {
extern const char banner_html[];
extern const std::size_t banner_html_size;
extern const char takeover_html[];
extern const std::size_t takeover_html_size;
extern const char expandable_html[];
extern const std::size_t expandable_html_size;
extern const char page_html[];
extern const std::size_t page_html_size;
extern const char offerwall_html[];
extern const std::size_t offerwall_html_size;
extern const char mraid_js[];
extern const std::size_t mraid_js_size;
} // namespace Embedded

namespace {

constexpr int64_t Hour = 3600;
constexpr int64_t DayMilliseconds = 24 * 3600 * 1000;
// The hops of every click-through before it lands on the store.
constexpr int ClickHops = 2;
// Each click-through's store item.
const std::map<std::string_view, const char*, std::less<>> StoreItems = {
    {"banner", "100000101"},  {"takeover", "100000102"}, {"page", "100000103"},
    {"offer-1", "100000111"}, {"offer-2", "100000112"},  {"offer-3", "100000113"},
};

// A page with the origin put in where it names it ("@origin@").
std::string html(const char* text, size_t size, const std::string& origin)
{
    return Foundation::replaceOccurrences(std::string_view(text, size), "@origin@", origin);
}

// An action with one parameter, its value percent-escaped as the protocol carries it.
std::string action(const char* name, const char* key, const std::string& value)
{
    return std::string(name) + "?" + key + "=" + Foundation::percentEscape(value, "-._~");
}

Frame frame(int32_t binding, std::string display, std::string content, int32_t width, int32_t height,
            const char* fix, const char* format, const char* alignment, std::vector<Callback> callbacks)
{
    Frame made;
    made.binding = binding;
    made.display = std::move(display);
    made.content = std::move(content);
    made.adWidth = width;
    made.adHeight = height;
    made.fix = fix;
    made.format = format;
    made.alignment = alignment;
    made.callbacks = std::move(callbacks);
    return made;
}

Unit unit(const std::string& space, const std::string& idHash, int64_t now, Frame only)
{
    only.adGuid = idHash + "-" + std::to_string(now);
    Unit made;
    made.adSpace = space;
    made.expiration = Hour;
    made.frames = {std::move(only)};
    made.groupId = "demo";
    made.idHash = idHash;
    made.serveTime = now;
    made.expirationTime = now + DayMilliseconds;
    return made;
}

const Callback Rendered{"rendered", {"logEvent"}};
// The expandable grows to 300 x 400 points in the middle of the screen, the application dimmed
// around it on either family.
constexpr const char* ExpandedSize = "doExpand?w=300&h=400";
const Callback Closed{"adClosed", {"logEvent"}};

std::vector<Unit> spaceUnits(const std::string& space, const std::string& origin, int64_t now)
{
    using namespace Embedded;
    if (space == "Banner") {
        Unit banner =
            unit(space, "demo-banner", now,
                 frame(2, html(banner_html, banner_html_size, origin),
                       R"({"title":"Сериалы + новинки","note":"Каждый день в 20:00","call":"Открыть"})", 320,
                       50, "both", "banner", "b-c",
                       {Rendered,
                        {"clicked",
                         {"logEvent", action("processRedirect", "url", origin + "/zorvelads/click/banner")}},
                        Closed}));
        banner.newCap = 5;
        return {banner};
    }
    if (space == "Takeover")
        return {unit(space, "demo-takeover", now,
                     frame(2, html(takeover_html, takeover_html_size, origin), "{}", 320, 480, "none",
                           "takeover", "m-c", {Rendered, {"adWillClose", {"logEvent", "closeAd"}}, Closed}))};
    if (space == "Expandable")
        return {unit(
            space, "demo-expandable", now,
            frame(2, html(expandable_html, expandable_html_size, origin), "", 320, 50, "both", "banner",
                  "m-c",
                  {Rendered, {"expand", {"logEvent", ExpandedSize}}, {"clicked", {"logEvent"}}, Closed}))};
    if (space == "MraidPage")
        return {unit(space, "demo-mraid-page", now,
                     frame(1, origin + "/zorvelads/pages/expandable.html", "", 320, 50, "both", "banner",
                           "m-c", {Rendered, {"clicked", {"logEvent"}}, Closed}))};
    if (space == "Page")
        return {unit(space, "demo-page", now,
                     frame(1, origin + "/zorvelads/pages/page.html", "", 320, 50, "both", "banner", "m-c",
                           {Rendered, {"clicked", {"logEvent"}}, Closed}))};
    if (space == "Video")
        return {unit(space, "demo-video", now,
                     frame(3, origin + "/zorvelads/video.mp4", "", 320, 480, "none", "takeover", "m-c",
                           {{"videoStart", {"logEvent"}},
                            {"videoCompleted", {"logEvent"}},
                            {"videoProgressed", {"logEvent"}},
                            Closed}))};
    if (space == "Pexora")
        return {unit(space, "demo-pexora", now,
                     frame(4, "", "pexora", 320, 50, "both", "banner", "m-c",
                           {Rendered, {"clicked", {"logEvent"}}, Closed}))};
    // The banner SDK's interstitial over the whole screen; when the person closes it, the ad's
    // close has nothing of the server's to do but be logged, so the ad view closes itself.
    if (space == "PexoraTakeover")
        return {unit(space, "demo-pexora-takeover", now,
                     frame(4, "", "pexora", 320, 480, "none", "takeover", "m-c",
                           {Rendered, {"clicked", {"logEvent"}}, {"adWillClose", {"logEvent"}}, Closed}))};
    if (space == "Action")
        return {unit(space, "demo-action", now,
                     frame(5, action("sendUrlAsync", "url", origin + "/zorvelads/track/action"), "", 0, 0,
                           "none", "banner", "m-c", {}))};
    if (space == "Offerwall") {
        static constexpr std::array<std::pair<const char*, const char*>, 3> Offers = {{
            {"Смотреть без рекламы", "+7 дней подписки"},
            {"Сезон целиком", "скидка 30%"},
            {"Кино & сериалы", "первый месяц бесплатно"},
        }};
        std::vector<Unit> units;
        for (size_t index = 0; index < Offers.size(); ++index) {
            std::string offer = "offer-" + std::to_string(index + 1);
            std::string content = R"({"name":")" + std::string(Offers[index].first) + R"(","reward":")" +
                                  Offers[index].second + R"(","link":")" + origin + "/zorvelads/click/" +
                                  offer + R"("})";
            Unit each = unit(space, "demo-" + offer, now,
                             frame(2, html(offerwall_html, offerwall_html_size, origin), content, 320, 480,
                                   "none", "takeover", "m-c",
                                   {Rendered, {"loadAdComponents", {"loadAdComponents"}}, Closed}));
            each.combinable = 1;
            each.groupId = "demo-offerwall";
            units.push_back(std::move(each));
        }
        return units;
    }
    return {};
}

void put32(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((value >> shift) & 0xff));
}

void putBox(std::string& out, const char* type, const std::string& body)
{
    put32(out, uint32_t(8 + body.size()));
    out.append(type, 4);
    out += body;
}

} // namespace

const std::vector<std::string>& names()
{
    static const std::vector<std::string> spaces = {"Banner", "Takeover", "Expandable", "MraidPage",
                                                    "Page",   "Video",    "Pexora",     "PexoraTakeover",
                                                    "Action", "Offerwall"};
    return spaces;
}

std::vector<Unit> unitsFor(const std::string& space, const std::string& origin, int64_t now)
{
    if (!space.empty())
        return spaceUnits(space, origin, now);
    std::vector<Unit> units;
    for (const std::string& name : names())
        for (Unit& each : spaceUnits(name, origin, now))
            units.push_back(std::move(each));
    return units;
}

std::optional<Page> page(std::string_view name, const std::string& origin)
{
    using namespace Embedded;
    constexpr const char* Html = "text/html; charset=utf-8";
    if (name == "expandable.html")
        return Page{html(expandable_html, expandable_html_size, origin), Html};
    if (name == "page.html")
        return Page{html(page_html, page_html_size, origin), Html};
    if (name == "mraid.js")
        return Page{std::string(mraid_js, mraid_js_size), "application/javascript"};
    return std::nullopt;
}

std::optional<std::string> clickRedirect(std::string_view name, int hop, const std::string& origin)
{
    if (!StoreItems.contains(name) || hop < 0 || hop > ClickHops)
        return std::nullopt;
    if (hop == ClickHops)
        return storeAddress(name);
    return origin + "/zorvelads/click/" + std::string(name) + "/" + std::to_string(hop + 1);
}

std::string storeAddress(std::string_view name)
{
    auto found = StoreItems.find(name);
    return "https://apps.store.test/app/id" + std::string(found == StoreItems.end() ? "0" : found->second);
}

std::string movie(uint32_t seconds)
{
    std::string fileType = "isom";
    put32(fileType, 0x200);
    fileType += "isommp41";
    std::string header;
    put32(header, 0);    // version 0, no flags
    put32(header, 0);    // created
    put32(header, 0);    // modified
    put32(header, 1000); // milliseconds
    put32(header, seconds * 1000);
    put32(header, 0x00010000);            // rate 1.0
    header += std::string("\x01\x00", 2); // volume 1.0
    header += std::string(10, '\0');
    for (uint32_t value : {0x00010000u, 0u, 0u, 0u, 0x00010000u, 0u, 0u, 0u, 0x40000000u})
        put32(header, value);
    header += std::string(24, '\0');
    put32(header, 1); // next track
    std::string movieBox;
    putBox(movieBox, "mvhd", header);
    std::string file;
    putBox(file, "ftyp", fileType);
    putBox(file, "moov", movieBox);
    putBox(file, "mdat", std::string(1024, '\0'));
    return file;
}

} // namespace Demo::ZorvelAds::Spaces
