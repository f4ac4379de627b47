#include "demo/tamblet/AdReplies.h"

#include "libs/json/JsonWriter.h"
#include "platform/foundation/String.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace Demo::Promotion {

namespace Embedded {
extern const char ad_html[];
extern const std::size_t ad_html_size;
} // namespace Embedded

namespace AdReplies {

namespace {

using Foundation::Array;
using Foundation::Dictionary;
using Foundation::Value;

Dictionary link(std::string rel, std::string href)
{
    return Dictionary{{"rel", Value(std::move(rel))}, {"href", Value(std::move(href))}};
}

// The fetch links' path word and their rel's word, for the rels "fetch_<rel>" and
// "fetch_<rel>_with_placement".
constexpr std::array<std::pair<const char*, const char*>, 5> FetchRels = {{
    {"banner", "banners"},
    {"fullscreen", "fullscreens"},
    {"link", "anchors"},
    {"pop_up", "pop_ups"},
    {"local_notification", "local_notifications"},
}};

int sideOf(const Value& value, int fallback)
{
    std::optional<int64_t> number =
        value.asString() ? Foundation::exactIntegerValue(*value.asString()) : std::nullopt;
    return number && *number > 0 && *number <= 4096 ? int(*number) : fallback;
}

std::string assetURL(const std::string& origin, std::string_view name, int width, int height)
{
    return origin + "/api/v4/assets/" + std::string(name) + "-" + std::to_string(width) + "x" +
           std::to_string(height) + ".png";
}

int pixels(int points, double scale)
{
    return std::clamp(int(std::lround(points * scale)), 1, 2048);
}

Dictionary animation(bool fullscreen)
{
    Dictionary animation{
        {"show", Value(Array{Value(fullscreen ? "zoom_in" : "slide_up")})},
        {"close", Value(Array{Value(fullscreen ? "zoom_out" : "fade_out")})},
        {"duration", Value(fullscreen ? 700 : 500)},
    };
    if (fullscreen)
        animation.set("parallax_delta", Value(20));
    return animation;
}

Dictionary adObject(Array links)
{
    return Dictionary{{"links", Value(std::move(links))},
                      {"app_or_site", Value("app")},
                      {"open_inside", Value(false)},
                      {"follow_redirect", Value(true)}};
}

} // namespace

Screen Screen::of(const Dictionary& document)
{
    Screen screen;
    const Value& facts = document["device"]["screen"];
    if (!facts.isDictionary())
        return screen;
    screen.width = sideOf(facts["width"], screen.width);
    screen.height = sideOf(facts["height"], screen.height);
    if (const std::string* scale = facts["scale"].asString()) {
        double value = Foundation::doubleValue(*scale);
        if (value >= 1 && value <= 4)
            screen.scale = value;
    }
    return screen;
}

std::string appPath(std::string_view appId)
{
    return "/api/v4/mobile_apps/" + std::string(appId);
}

Dictionary session(const std::string& origin, std::string_view appId,
                   const std::optional<std::string>& customUserAgent)
{
    std::string base = origin + appPath(appId);
    Array links;
    for (const auto& [rel, word] : FetchRels) {
        links.push_back(Value(link("fetch_" + std::string(rel), base + "/" + word + "/fetch.json")));
        links.push_back(Value(link("fetch_" + std::string(rel) + "_with_placement",
                                   base + "/placements/PLACEMENT_ID/" + word + "/fetch.json")));
    }
    links.push_back(Value(link("install", base + "/installs.json")));
    Dictionary reply{{"links", Value(std::move(links))}};
    if (customUserAgent)
        reply.set("customUserAgent", Value(*customUserAgent));
    reply.set("analytics",
              Value(Dictionary{{"v1", Value(Dictionary{{"session_url", Value(base + "/analytics.json")}})}}));
    return reply;
}

Dictionary ad(std::string_view unit, AdKind kind, const std::string& origin, std::string_view appId,
              const std::string& adId, const Screen& screen)
{
    std::string base = origin + appPath(appId);
    bool fullscreen = unit == "fullscreens";
    bool banner = unit == "banners";
    // The link's ad promotes a web site: no store item, opened in the SDK's in-app browser.
    bool site = unit == "anchors";
    Array links{Value(link("clicks", base + "/clicks/" + adId + ".json")),
                Value(link("impressions", base + "/impressions/" + adId + ".json"))};
    if (!fullscreen && !site)
        links.push_back(Value(link("market_id", MarketId)));
    if ((banner || fullscreen) && kind == AdKind::Web) {
        links.push_back(Value(link("html", origin + "/api/v4/pages/" + std::string(unit) + ".html")));
    } else if ((banner || fullscreen) && kind == AdKind::Markup) {
        links.push_back(Value(link("dsp_html", page(unit))));
    } else if (banner) {
        // A tablet's slot is a leaderboard, a phone's a 320x50 strip.
        bool tablet = std::min(screen.width, screen.height) >= 768;
        links.push_back(
            Value(link("image", assetURL(origin, "banner", pixels(tablet ? 728 : 320, screen.scale),
                                         pixels(tablet ? 90 : 50, screen.scale)))));
    } else if (fullscreen) {
        int shortSide = std::min(screen.width, screen.height),
            longSide = std::max(screen.width, screen.height);
        int portraitWidth = pixels(shortSide, screen.scale), portraitHeight = pixels(longSide, screen.scale);
        links.push_back(Value(link("image", assetURL(origin, "fullscreen", portraitWidth, portraitHeight))));
        links.push_back(Value(link(
            "close_button", assetURL(origin, "close", pixels(50, screen.scale), pixels(50, screen.scale)))));
        links.push_back(
            Value(link("image_portrait", assetURL(origin, "portrait", portraitWidth, portraitHeight))));
        links.push_back(
            Value(link("image_landscape", assetURL(origin, "landscape", portraitHeight, portraitWidth))));
    }
    Dictionary object = adObject(std::move(links));
    if (site) {
        object.set("app_or_site", Value("site"));
        object.set("open_inside", Value(true));
    }
    if (banner || fullscreen)
        object.set("animation", Value(animation(fullscreen)));
    if (unit == "pop_ups" || unit == "local_notifications")
        object.set("message", Value("Новые серии ваших сериалов уже в Kelmora"));

    if (banner) {
        // An older ad first: the SDK shows the last one of the list.
        Array older{Value(link("clicks", base + "/clicks/" + adId + "-old.json")),
                    Value(link("impressions", base + "/impressions/" + adId + "-old.json")),
                    Value(link("market_id", MarketId)),
                    Value(link("image", assetURL(origin, "banner_old", pixels(320, screen.scale),
                                                 pixels(50, screen.scale))))};
        return Dictionary{
            {"banners", Value(Array{Value(adObject(std::move(older))), Value(std::move(object))})}};
    }
    const char* key = fullscreen          ? "fullscreen"
                      : unit == "anchors" ? "anchor"
                      : unit == "pop_ups" ? "pop_up"
                                          : "local_notification";
    return Dictionary{{key, Value(std::move(object))}};
}

std::string page(std::string_view unit)
{
    return Foundation::replaceOccurrences(std::string_view(Embedded::ad_html, Embedded::ad_html_size),
                                          "{{UNIT}}",
                                          unit == "fullscreens" ? "fullscreen"
                                          : unit == "anchors"   ? "landing"
                                                                : "banner");
}

std::optional<std::string> picture(std::string_view name, int width, int height)
{
    struct Look {
        const char* name;
        const char* colour;
        const char* text;
        bool mark = false; // one sign filling the picture, without the band
    };
    static constexpr Look Looks[] = {
        {"banner", "0f5257", "Kelmora · новые серии каждый день"},
        {"banner_old", "6b6b6b", "Kelmora"},
        {"fullscreen", "283d7a", "Kelmora: новые серии"},
        {"portrait", "283d7a", "Kelmora: новые серии"},
        {"landscape", "4a2b6b", "Kelmora: новые серии"},
        {"close", "202020", "×", true},
    };
    const Look* look =
        std::find_if(std::begin(Looks), std::end(Looks), [&](const Look& each) { return name == each.name; });
    if (look == std::end(Looks) || width < 1 || width > 2048 || height < 1 || height > 2048)
        return std::nullopt;
    auto context =
        CoreGraphics::Context::create({CoreGraphics::Float(width), CoreGraphics::Float(height)}, 1, true);
    CoreGraphics::Color colour =
        CoreGraphics::colorFromHex(look->colour).value_or(CoreGraphics::Color{0, 0, 0, 1});
    context->setFillColor(colour);
    context->fillRect({0, 0, CoreGraphics::Float(width), CoreGraphics::Float(height)});
    // A lighter band across the middle, as the catalogue's pictures have.
    if (!look->mark) {
        context->setFillColor({(colour.red + 1) / 2, (colour.green + 1) / 2, (colour.blue + 1) / 2, 0.35});
        context->fillRect({0, CoreGraphics::Float(height) * 0.4f, CoreGraphics::Float(width),
                           CoreGraphics::Float(height) * 0.2f});
    }
    // A third of the height, smaller where the text would not fit one line of a narrow picture.
    int size = look->mark ? std::min(width, height) * 3 / 4 : std::min(height / 3, width / 12);
    auto font = [](int points) {
        return CoreGraphics::Font(CoreGraphics::FontFamily::Sans, true, false, CoreGraphics::Float(points));
    };
    const CoreGraphics::TextLayout::Options lines{.width = CoreGraphics::Float(width),
                                                  .maximumLines = 2,
                                                  .lineBreakMode = CoreGraphics::LineBreakMode::WordWrap,
                                                  .alignment = CoreGraphics::TextAlignment::Center};
    CoreGraphics::TextLayout::Options inset = lines; // a twentieth of the width clear on each side
    inset.width = CoreGraphics::Float(width) * 0.9f;
    while (size > 6 && CoreGraphics::TextLayout(look->text, font(size), inset).lineCount() > 1)
        size = size * 9 / 10;
    CoreGraphics::TextLayout layout(look->text, font(std::max(6, size)), lines);
    context->setFillColor({1, 1, 1, 1});
    context->drawText(layout, {0, (CoreGraphics::Float(height) - layout.size().height) / 2});
    std::optional<Foundation::Data> png = context->pngData();
    if (!png)
        return std::nullopt;
    return png->toString();
}

std::string json(const Dictionary& document)
{
    JsonWriter writer;
    return writer.stringWithObject(Value(document)).value_or("{}");
}

} // namespace AdReplies

} // namespace Demo::Promotion
