// One generated data set of the demo server: genres, shows with their seasons, episodes and
// voice-overs, the files each voice-over has on the video site, and the news feed. Everything
// is drawn from the seed when the catalogue is made and never changes afterwards, so it can be
// read from any thread; the same parameters always give the same catalogue.
//
// Some shapes are fixed rather than drawn, so the application always meets them: every 20th
// show (from the 8th) is inactive, every 10th (from the 4th) has a season 0, the first show is
// active and, when asked for, episode 2 of its season 1 has only files below the size the
// application accepts (the "unusable" episode). Half the episodes' embed pages are written in
// windows-1251, the others in UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Demo {

class Catalogue {
public:
    // The picture sizes of the video site, in the order the application derives them.
    static constexpr std::array<const char*, 4> SizeTags = {"240", "360", "480", "720"};
    // Files of this size or more count as usable for the application.
    static constexpr uint64_t UsableFileSize = 5'120'000;

    struct VoiceOver {
        int64_t id = 0;
        std::string language; // lower-case code: "ru", "en", "ua"
        bool active = true;
        int64_t apple = 0;   // owner number of the embed address, before the episode's numbers are added
        int64_t harlund = 0; // video number of the embed address, likewise
        std::string hash;
        // Size in bytes of the file of each size tag; 0 where the site has no such file.
        std::array<uint64_t, 4> fileSizes{};
    };
    struct Episode {
        int number = 0;
        std::string title;
        uint32_t durationSeconds = 0;
        bool windows1251Page = false;
        std::vector<VoiceOver> voiceOvers;
    };
    struct Season {
        int number = 0;
        std::vector<Episode> episodes;
    };
    struct Show {
        int64_t id = 0;
        std::string title;
        std::string originalTitle;
        std::string description;
        std::string rating; // decimal text, "7.4"
        int year = 0;
        bool active = true;
        bool zeroSeason = false;
        std::vector<int> genreIds;
        std::array<uint8_t, 3> colour{}; // RGB of the show's pictures
        std::vector<Season> seasons;     // season 0 first when the show has one
        // Seasons without season 0.
        int seasonCount() const { return int(seasons.size()) - (zeroSeason ? 1 : 0); }
        const Season* season(int number) const;
    };
    // Where a voice-over (or an episode, with voiceOver null) sits.
    struct Place {
        const Show* show = nullptr;
        const Season* season = nullptr;
        const Episode* episode = nullptr;
        const VoiceOver* voiceOver = nullptr;
    };
    struct NewsItem {
        int64_t showId = 0;
        std::string date; // "2013-08-30"
        std::string text;
    };
    struct Parameters {
        uint64_t seed = 1;
        int showCount = 500;
        int64_t firstShowId = 1001;
        int64_t firstVoiceOverId = 100001;
        bool withUnusableEpisode = true;
        // When set, every file of the first voice-over of the first show's first episode (the
        // first season that is not season 0) has this size (large-transfer runs).
        uint64_t largeFileSize = 0;
    };

    explicit Catalogue(const Parameters& parameters);
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    const Parameters& parameters() const { return m_parameters; }
    // Genre identifiers and names, by identifier.
    const std::map<int, std::string>& genres() const { return m_genres; }
    const std::vector<Show>& shows() const { return m_shows; }
    const Show* show(int64_t id) const;
    // The active show an application lists first when it sorts by rating: the highest rating as
    // the whole number it stores (the decimal text cut at the point), then the smallest title.
    const Show* topRatedShow() const;
    std::optional<Place> episode(int64_t showId, int season, int episode) const;
    std::optional<Place> voiceOver(int64_t id) const;
    std::optional<Place> voiceOverWithHash(const std::string& hash) const;
    // The voice-over whose files have Parameters::largeFileSize, when that is set.
    std::optional<Place> largeFileVoiceOver() const;
    // The episode whose files are all too small, when the catalogue has one.
    std::optional<Place> unusableEpisode() const;
    int64_t lastShowId() const { return m_parameters.firstShowId + int64_t(m_shows.size()) - 1; }
    int64_t lastVoiceOverId() const { return m_nextVoiceOverId - 1; }

    // The news feed after `revision` catalogue changes: each change adds one newer entry on top.
    std::vector<NewsItem> news(int revision) const;

private:
    struct Indexes {
        size_t show, season, episode, voiceOver;
    };

    Show makeShow(size_t index);
    Season makeSeason(uint64_t showSeed, size_t showIndex, int number, int episodeCount, bool unusable);
    VoiceOver makeVoiceOver(const std::string& language, bool active, bool unusable);
    Place placeOf(const Indexes& at) const;
    NewsItem newsItem(uint64_t streamA, uint64_t streamB, int64_t day) const;

    Parameters m_parameters;
    std::map<int, std::string> m_genres;
    std::vector<Show> m_shows;
    std::vector<size_t> m_activeShows;
    int64_t m_nextVoiceOverId;
    std::unordered_map<int64_t, Indexes> m_voiceOvers;
    std::unordered_map<std::string, int64_t> m_hashes;
};

} // namespace Demo
