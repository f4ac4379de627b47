#include "demo/Catalogue.h"

#include "demo/Dates.h"
#include "demo/Random.h"
#include "demo/Vocabulary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace Demo {

namespace {

// Stream names, so every kind of choice draws from its own generator.
enum StreamKind : uint64_t { ShowStream = 1, VoiceOverStream, NewsStream, ChangeStream, HashStream };

constexpr int NewsLength = 30;

std::array<uint8_t, 3> colourFromHue(unsigned hue)
{
    // A bright, moderately saturated colour: saturation 0.55, value 0.85.
    const double v = 0.85, s = 0.55;
    double h = (hue % 360) / 60.0;
    double c = v * s, x = c * (1 - std::abs(std::fmod(h, 2.0) - 1)), m = v - c;
    double r = 0, g = 0, b = 0;
    switch (int(h)) {
    case 0:
        r = c, g = x;
        break;
    case 1:
        r = x, g = c;
        break;
    case 2:
        g = c, b = x;
        break;
    case 3:
        g = x, b = c;
        break;
    case 4:
        r = x, b = c;
        break;
    default:
        r = c, b = x;
        break;
    }
    auto byte = [&](double channel) { return uint8_t(std::lround((channel + m) * 255)); };
    return {byte(r), byte(g), byte(b)};
}

std::string hexText(uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

const Catalogue::Season* Catalogue::Show::season(int number) const
{
    for (const Season& s : seasons)
        if (s.number == number)
            return &s;
    return nullptr;
}

Catalogue::Catalogue(const Parameters& parameters)
    : m_parameters(parameters), m_nextVoiceOverId(parameters.firstVoiceOverId)
{
    const auto& names = Vocabulary::genreNames();
    for (size_t i = 0; i < names.size(); ++i)
        m_genres.emplace(int(i + 1), names[i]);

    std::set<std::string> titles;
    m_shows.reserve(size_t(std::max(parameters.showCount, 0)));
    for (size_t i = 0; i < size_t(std::max(parameters.showCount, 0)); ++i) {
        Show show = makeShow(i);
        // Titles stay unique so a person can tell the shows apart; a repeat gets a number.
        const std::string base = show.title;
        for (int n = 2; !titles.insert(show.title).second; ++n)
            show.title = base + " (" + std::to_string(n) + ")";
        if (show.active)
            m_activeShows.push_back(i);
        m_shows.push_back(std::move(show));
        const Show& stored = m_shows.back();
        for (size_t s = 0; s < stored.seasons.size(); ++s)
            for (size_t e = 0; e < stored.seasons[s].episodes.size(); ++e)
                for (size_t v = 0; v < stored.seasons[s].episodes[e].voiceOvers.size(); ++v) {
                    const VoiceOver& voice = stored.seasons[s].episodes[e].voiceOvers[v];
                    m_voiceOvers.emplace(voice.id, Indexes{i, s, e, v});
                }
    }
    if (parameters.largeFileSize && !m_shows.empty())
        for (Season& season : m_shows.front().seasons)
            if (season.number > 0 && !season.episodes.empty() &&
                !season.episodes.front().voiceOvers.empty()) {
                for (uint64_t& size : season.episodes.front().voiceOvers.front().fileSizes)
                    if (size)
                        size = parameters.largeFileSize;
                break;
            }
}

std::optional<Catalogue::Place> Catalogue::largeFileVoiceOver() const
{
    if (!m_parameters.largeFileSize || m_shows.empty())
        return std::nullopt;
    for (const Season& season : m_shows.front().seasons)
        if (season.number > 0 && !season.episodes.empty() && !season.episodes.front().voiceOvers.empty())
            return Place{&m_shows.front(), &season, &season.episodes.front(),
                         &season.episodes.front().voiceOvers.front()};
    return std::nullopt;
}

Catalogue::Show Catalogue::makeShow(size_t index)
{
    Random random = Random::stream(m_parameters.seed, ShowStream, index);
    Show show;
    show.id = m_parameters.firstShowId + int64_t(index);
    Vocabulary::Title title = Vocabulary::showTitle(random);
    show.title = title.russian;
    show.originalTitle = title.original;
    show.description = Vocabulary::description(random, show.title);
    int tenths = int(random.between(45, 95));
    show.rating = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    show.year = int(random.between(1995, 2013));
    show.active = index % 20 != 7;
    show.zeroSeason = index % 10 == 3;
    std::set<int> genres;
    int genreCount = int(random.between(1, 3));
    while (int(genres.size()) < genreCount)
        genres.insert(int(random.between(1, int64_t(m_genres.size()))));
    show.genreIds.assign(genres.begin(), genres.end());
    show.colour = colourFromHue(unsigned(random.below(360)));

    uint64_t showSeed = random.next();
    if (show.zeroSeason)
        show.seasons.push_back(makeSeason(showSeed, index, 0, 1, false));
    int seasonCount = int(random.between(1, 5));
    for (int number = 1; number <= seasonCount; ++number) {
        int episodes = int(random.between(3, 8));
        bool unusable = index == 0 && number == 1 && m_parameters.withUnusableEpisode;
        show.seasons.push_back(makeSeason(showSeed, index, number, episodes, unusable));
    }
    return show;
}

Catalogue::Season Catalogue::makeSeason(uint64_t showSeed, size_t showIndex, int number, int episodeCount,
                                        bool unusable)
{
    Season season;
    season.number = number;
    // Season 0 holds episode 0 only; the other seasons count from 1.
    int first = number == 0 ? 0 : 1;
    for (int n = first; n < first + episodeCount; ++n) {
        Random random = Random::stream(showSeed, uint64_t(number), uint64_t(n));
        Episode episode;
        episode.number = n;
        episode.title = Vocabulary::episodeTitle(random);
        episode.durationSeconds = uint32_t(random.between(int64_t(20) * 60, int64_t(55) * 60));
        episode.windows1251Page = (showIndex + size_t(number) + size_t(n)) % 2 == 0;
        bool tooSmall = unusable && n == 2;
        episode.voiceOvers.push_back(makeVoiceOver("ru", true, tooSmall));
        if (random.percent(45))
            episode.voiceOvers.push_back(makeVoiceOver("en", !random.percent(10), tooSmall));
        if (random.percent(12))
            episode.voiceOvers.push_back(makeVoiceOver("ua", false, tooSmall));
        season.episodes.push_back(std::move(episode));
    }
    return season;
}

Catalogue::VoiceOver Catalogue::makeVoiceOver(const std::string& language, bool active, bool unusable)
{
    VoiceOver voice;
    voice.id = m_nextVoiceOverId++;
    Random random = Random::stream(m_parameters.seed, VoiceOverStream, uint64_t(voice.id));
    voice.language = language;
    voice.active = active;
    // Owner numbers above 2^31 make the application's sums need 64 bits.
    voice.apple = 2'100'000'000 + int64_t(random.below(100'000'000));
    voice.harlund = 456'000'000 + int64_t(random.below(10'000'000));
    voice.hash = hexText(random.next());
    for (uint64_t salt = 1; m_hashes.count(voice.hash); ++salt)
        voice.hash = hexText(Random::stream(m_parameters.seed, HashStream, uint64_t(voice.id), salt).next());
    m_hashes.emplace(voice.hash, voice.id);
    if (unusable) {
        voice.fileSizes = {1'500'000 + random.below(500'000), 4'000'000 + random.below(500'000),
                           4'600'000 + random.below(500'000), 0};
    } else {
        voice.fileSizes[0] = 2'500'000 + random.below(1'000'000);
        voice.fileSizes[1] = 5'200'000 + random.below(1'500'000);
        voice.fileSizes[2] = random.percent(80) ? 8'000'000 + random.below(3'000'000) : 0;
        voice.fileSizes[3] = random.percent(50) ? 12'000'000 + random.below(4'000'000) : 0;
    }
    return voice;
}

const Catalogue::Show* Catalogue::show(int64_t id) const
{
    int64_t index = id - m_parameters.firstShowId;
    if (index < 0 || index >= int64_t(m_shows.size()))
        return nullptr;
    return &m_shows[size_t(index)];
}

const Catalogue::Show* Catalogue::topRatedShow() const
{
    const Show* top = nullptr;
    for (const Show& show : m_shows) {
        if (!show.active)
            continue;
        if (!top || std::stoi(show.rating) > std::stoi(top->rating) ||
            (std::stoi(show.rating) == std::stoi(top->rating) && show.title < top->title))
            top = &show;
    }
    return top;
}

std::optional<Catalogue::Place> Catalogue::episode(int64_t showId, int season, int episode) const
{
    const Show* s = show(showId);
    const Season* found = s ? s->season(season) : nullptr;
    if (!found)
        return std::nullopt;
    for (const Episode& e : found->episodes)
        if (e.number == episode)
            return Place{s, found, &e, nullptr};
    return std::nullopt;
}

Catalogue::Place Catalogue::placeOf(const Indexes& at) const
{
    const Show& show = m_shows[at.show];
    const Season& season = show.seasons[at.season];
    const Episode& episode = season.episodes[at.episode];
    return {&show, &season, &episode, &episode.voiceOvers[at.voiceOver]};
}

std::optional<Catalogue::Place> Catalogue::voiceOver(int64_t id) const
{
    auto it = m_voiceOvers.find(id);
    if (it == m_voiceOvers.end())
        return std::nullopt;
    return placeOf(it->second);
}

std::optional<Catalogue::Place> Catalogue::voiceOverWithHash(const std::string& hash) const
{
    auto it = m_hashes.find(hash);
    return it == m_hashes.end() ? std::nullopt : voiceOver(it->second);
}

std::optional<Catalogue::Place> Catalogue::unusableEpisode() const
{
    if (!m_parameters.withUnusableEpisode)
        return std::nullopt;
    return episode(m_parameters.firstShowId, 1, 2);
}

Catalogue::NewsItem Catalogue::newsItem(uint64_t streamA, uint64_t streamB, int64_t day) const
{
    Random random = Random::stream(m_parameters.seed, streamA, streamB);
    const Show& show = m_shows[m_activeShows[random.below(m_activeShows.size())]];
    const Season& season = show.seasons.back();
    const Episode& episode = season.episodes[random.below(season.episodes.size())];
    NewsItem item;
    item.showId = show.id;
    item.date = Dates::day(Dates::CatalogueEpoch + day * 86400);
    switch (random.below(3)) {
    case 0:
        item.text = "Новая серия «" + show.title + "»: сезон " + std::to_string(season.number) + ", серия " +
                    std::to_string(episode.number);
        break;
    case 1:
        item.text = "Стартовал " + std::to_string(season.number) + "-й сезон сериала «" + show.title + "»";
        break;
    default:
        item.text = "Добавлена озвучка для сериала «" + show.title + "»";
        break;
    }
    return item;
}

std::vector<Catalogue::NewsItem> Catalogue::news(int revision) const
{
    std::vector<NewsItem> items;
    if (m_activeShows.empty())
        return items;
    // Each change of the catalogue is announced by one entry dated a day after the previous.
    for (int change = revision; change >= 1; --change)
        items.push_back(newsItem(ChangeStream, uint64_t(change), change));
    for (int k = 0; k < NewsLength; ++k)
        items.push_back(newsItem(NewsStream, uint64_t(k), -k));
    return items;
}

} // namespace Demo
