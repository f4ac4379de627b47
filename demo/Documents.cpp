#include "demo/Documents.h"

#include "libs/json/JsonWriter.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Exception.h"

using Foundation::Array;
using Foundation::Dictionary;
using Foundation::Value;

namespace Demo {

namespace {

std::string write(const Value& document)
{
    JsonWriter writer;
    writer.setMaxDepth(8);
    std::optional<std::string> text = writer.stringWithObject(document);
    if (!text)
        throw Foundation::Exception("DemoDocumentFailure", writer.error());
    return *text;
}

std::string joinedGenres(const std::vector<int>& ids)
{
    std::string text;
    for (int id : ids)
        text.append(text.empty() ? "" : "#").append(std::to_string(id));
    return text;
}

} // namespace

std::string Documents::settings(const std::string& base, bool useStatDataSet, const AdNetworks& networks)
{
    return write(Dictionary{
        {"srv", base},
        {"stat_2", useStatDataSet ? 1 : 0},
        {"click_please", true},
        {"ipad_network", networks.ipad},
        {"iphone_network", networks.iphone},
        {"pexora_320_id", "a14e0c92f5b3d761"},
        {"pexora_468_id", "a14e0c92f5b3d762"},
        {"pexora_728_id", "a14e0c92f5b3d763"},
        {"tamblet_app_id", "52a1c3e4f5b6d70011223344"},
        {"tamblet_ipad_banner_unit", "52a1c3e4f5b6d70011223345"},
        {"tamblet_iphone_banner_unit", "52a1c3e4f5b6d70011223346"},
        {"cadrelle_ipad_id", "kelmora-demo-ipad-7731"},
        {"cadrelle_iphone_id", "kelmora-demo-iphone-7732"},
        {"fullscreen_enabled", true},
        {"fullscreen_network", networks.fullScreen},
        {"fullscreen_interval", 10},
    });
}

std::string Documents::alerts(const std::string& base)
{
    auto alert = [&](int id, const char* text) {
        return Value(Dictionary{
            {"id", id}, {"link", base + AlertPagePath + std::to_string(id) + ".html"}, {"text", text}});
    };
    return write(Array{
        alert(1, "Добро пожаловать! Каталог обновляется каждый день — загляните в новости."),
        alert(2, "Внимание: в ночь на субботу на сервере пройдут плановые работы."),
    });
}

std::string Documents::categories(const Catalogue& catalogue)
{
    Dictionary genres;
    for (const auto& [id, name] : catalogue.genres())
        genres.set(std::to_string(id), name);
    return write(genres);
}

std::string Documents::showList(const Catalogue& catalogue, const std::string& base)
{
    Array shows;
    shows.reserve(catalogue.shows().size());
    for (const Catalogue::Show& show : catalogue.shows()) {
        std::optional<Foundation::Decimal> rating = Foundation::Decimal::fromString(show.rating);
        shows.push_back(Dictionary{
            {"id", show.id},
            {"active", show.active ? 1 : 0},
            {"title", show.title},
            {"original_title", show.originalTitle},
            {"year", show.year},
            {"poster", posterURL(base, show.id)},
            {"rating", rating ? Value(*rating) : Value(0)},
            {"seasons", show.seasonCount()},
            {"zero_season", show.zeroSeason},
            {"cats", joinedGenres(show.genreIds)},
        });
    }
    return write(shows);
}

std::string Documents::news(const Catalogue& catalogue, int revision)
{
    Array items;
    for (const Catalogue::NewsItem& item : catalogue.news(revision))
        items.push_back(Dictionary{{"id", item.showId}, {"date", item.date}, {"text", item.text}});
    return write(items);
}

std::optional<std::string> Documents::showDetails(const Catalogue& catalogue, const std::string& base,
                                                  int64_t showId, int season)
{
    const Catalogue::Show* show = catalogue.show(showId);
    if (!show)
        return std::nullopt;
    Dictionary details{{"description", show->description}, {"banner", bannerURL(base, showId)}};
    if (const Catalogue::Season* found = show->season(season)) {
        // Season 0 comes in the list form, which the application reads as episode 0; the other
        // seasons map episode numbers to their titles and stills.
        if (season == 0) {
            const Catalogue::Episode& only = found->episodes.front();
            details.set("titles", Array{only.title});
            details.set("thumbs", Array{thumbnailURL(base, showId, 0, only.number)});
        } else {
            Dictionary titles, thumbs;
            for (const Catalogue::Episode& episode : found->episodes) {
                titles.set(std::to_string(episode.number), episode.title);
                thumbs.set(std::to_string(episode.number),
                           thumbnailURL(base, showId, season, episode.number));
            }
            details.set("titles", std::move(titles));
            details.set("thumbs", std::move(thumbs));
        }
    }
    return write(details);
}

std::optional<std::string> Documents::episodeDetails(const Catalogue& catalogue, int64_t showId, int season,
                                                     int episode)
{
    std::optional<Catalogue::Place> place = catalogue.episode(showId, season, episode);
    if (!place)
        return std::nullopt;
    Array voiceOvers;
    for (const Catalogue::VoiceOver& voice : place->episode->voiceOvers)
        voiceOvers.push_back(Dictionary{
            {"id", voice.id},
            {"active", voice.active},
            {"lang", voice.language},
            {"apple", voice.apple},
            {"harlund", voice.harlund},
            {"microsoft", voice.hash},
        });
    return write(Dictionary{{"data", std::move(voiceOvers)}});
}

std::string Documents::posterURL(const std::string& base, int64_t showId)
{
    return base + PosterPath + std::to_string(showId) + ".png";
}

std::string Documents::bannerURL(const std::string& base, int64_t showId)
{
    return base + BannerPath + std::to_string(showId) + ".png";
}

std::string Documents::thumbnailURL(const std::string& base, int64_t showId, int season, int episode)
{
    return base + ThumbnailPath + std::to_string(showId) + "/" + std::to_string(season) + "/" +
           std::to_string(episode) + ".png";
}

} // namespace Demo
