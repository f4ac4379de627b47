// The JSON documents the demo server answers, written from a catalogue: the settings document,
// the alerts, the three documents of the catalogue archive ("cats.json", "tv_lite.json",
// "news_tv.json"), and the show and episode details. Keys come out in a fixed order, so equal
// catalogues give equal bytes. `base` is the server's own address ("http://127.0.0.1:8080"),
// under which the documents point at the pictures the server draws; the paths of those pictures
// are declared here too, for the server to route.
#pragma once

#include "demo/Catalogue.h"

#include <optional>
#include <string>

namespace Demo {

// The ad networks the settings document names: "ipad_network" (the tablet's banners),
// "iphone_network" (the phone's) and "fullscreen_network". The application knows "pexora",
// "tamblet" and "cadrelle" and takes any other name for "pexora".
struct AdNetworks {
    std::string ipad = "pexora";
    std::string iphone = "tamblet";
    std::string fullScreen = "tamblet";
};

class Documents {
public:
    static constexpr const char* PosterPath = "/images/posters/";   // + show id + ".png"
    static constexpr const char* BannerPath = "/images/banners/";   // + show id + ".png"
    static constexpr const char* ThumbnailPath = "/images/thumbs/"; // + show/season/episode + ".png"
    static constexpr const char* AlertPagePath = "/pages/alerts/";  // + alert id + ".html"

    // "data/init.json": `useStatDataSet` sets "stat_2", which makes the application read the
    // alternative archive "data/data_stat.zip"; `networks` names the ad networks.
    static std::string settings(const std::string& base, bool useStatDataSet,
                                const AdNetworks& networks = {});
    // "data/alerts.json".
    static std::string alerts(const std::string& base);
    static std::string categories(const Catalogue& catalogue);
    static std::string showList(const Catalogue& catalogue, const std::string& base);
    static std::string news(const Catalogue& catalogue, int revision);
    // The answer for season `season` of a show; a season the show lacks gets the description
    // and banner only. Nothing for an unknown show.
    static std::optional<std::string> showDetails(const Catalogue& catalogue, const std::string& base,
                                                  int64_t showId, int season);
    // {"data": [voice-overs]}; nothing for an unknown episode.
    static std::optional<std::string> episodeDetails(const Catalogue& catalogue, int64_t showId, int season,
                                                     int episode);

    static std::string posterURL(const std::string& base, int64_t showId);
    static std::string bannerURL(const std::string& base, int64_t showId);
    static std::string thumbnailURL(const std::string& base, int64_t showId, int season, int episode);
};

} // namespace Demo
