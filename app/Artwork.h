// A show (type 1) or a movie (type 0) of the catalogue store. The catalogue import finds it by
// its natural key (backendId, type) and fills it from the server's list; the show pages keep the
// user's library marks and the season last opened on it; downloads and playback update its
// library counter and a movie's resume position. Rows are never deleted by the import: the
// server hides a show with `active` 0.
#pragma once

#include "app/EntityValues.h"
#include "platform/coredata/ManagedObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Category;
class Language;
class Season;

class Artwork : public CoreData::ManagedObject {
public:
    static constexpr const char* EntityName = "Artwork";
    // The most seasons a show is taken to have. The season lists of both show pages make a row
    // per season, so a count from the server is bounded where it is imported: a thousand is
    // more than any series can run (a season a year for ten centuries) and costs the lists
    // about a millisecond, where a count near 2^31 would ask for gigabytes.
    static constexpr int32_t MaxSeasonsCount = 1000;

    int32_t backendId() const { return valueForKey("backendId").intValue(); }
    void setBackendId(int32_t value) { setValueForKey("backendId", value); }
    // The ArtworkType.
    int32_t type() const { return valueForKey("type").intValue(); }
    void setType(int32_t value) { setValueForKey("type", value); }
    int32_t active() const { return valueForKey("active").intValue(); }
    void setActive(int32_t value) { setValueForKey("active", value); }
    std::string title() const { return EntityValues::text(valueForKey("title")); }
    void setTitle(const std::optional<std::string>& value)
    {
        setValueForKey("title", EntityValues::valueOf(value));
    }
    std::string poster() const { return EntityValues::text(valueForKey("poster")); }
    void setPoster(const std::optional<std::string>& value)
    {
        setValueForKey("poster", EntityValues::valueOf(value));
    }
    int32_t rating() const { return valueForKey("rating").intValue(); }
    void setRating(int32_t value) { setValueForKey("rating", value); }
    int32_t seasonsCount() const { return valueForKey("seasonsCount").intValue(); }
    void setSeasonsCount(int32_t value) { setValueForKey("seasonsCount", value); }
    bool hasZeroSeason() const { return valueForKey("hasZeroSeason").boolValue(); }
    void setHasZeroSeason(bool value) { setValueForKey("hasZeroSeason", value); }
    std::string descr() const { return EntityValues::text(valueForKey("descr")); }
    void setDescr(const std::optional<std::string>& value)
    {
        setValueForKey("descr", EntityValues::valueOf(value));
    }
    std::string bannerURL() const { return EntityValues::text(valueForKey("bannerURL")); }
    void setBannerURL(const std::optional<std::string>& value)
    {
        setValueForKey("bannerURL", EntityValues::valueOf(value));
    }
    std::string year() const { return EntityValues::text(valueForKey("year")); }
    void setYear(const std::optional<std::string>& value)
    {
        setValueForKey("year", EntityValues::valueOf(value));
    }
    std::string trailer() const { return EntityValues::text(valueForKey("trailer")); }
    void setTrailer(const std::optional<std::string>& value)
    {
        setValueForKey("trailer", EntityValues::valueOf(value));
    }
    double imdbRating() const { return valueForKey("imdbRating").doubleValue(); }
    void setImdbRating(double value) { setValueForKey("imdbRating", value); }
    bool inFavorite() const { return valueForKey("inFavorite").boolValue(); }
    void setInFavorite(bool value) { setValueForKey("inFavorite", value); }
    bool isWatchLater() const { return valueForKey("isWatchLater").boolValue(); }
    void setIsWatchLater(bool value) { setValueForKey("isWatchLater", value); }
    std::optional<Foundation::Date> favoriteDate() const
    {
        return EntityValues::optionalDate(valueForKey("favoriteDate"));
    }
    void setFavoriteDate(const std::optional<Foundation::Date>& value)
    {
        setValueForKey("favoriteDate", EntityValues::valueOf(value));
    }
    int32_t inFavoriteCount() const { return valueForKey("inFavoriteCount").intValue(); }
    void setInFavoriteCount(int32_t value) { setValueForKey("inFavoriteCount", value); }
    // 0 = not opened yet, -1 = season 0, otherwise the season number.
    int32_t lastViewedSeasonNumber() const { return valueForKey("lastViewedSeasonNumber").intValue(); }
    void setLastViewedSeasonNumber(int32_t value) { setValueForKey("lastViewedSeasonNumber", value); }
    double initialPlaybackTime() const { return valueForKey("initialPlaybackTime").doubleValue(); }
    void setInitialPlaybackTime(double value) { setValueForKey("initialPlaybackTime", value); }
    float playbackProgress() const { return valueForKey("playbackProgress").floatValue(); }
    void setPlaybackProgress(float value) { setValueForKey("playbackProgress", value); }

    std::vector<std::shared_ptr<Category>> categories() const;
    void addCategoriesObject(const std::shared_ptr<Category>& category);
    void removeCategoriesObject(const std::shared_ptr<Category>& category);
    // A movie's voice-overs (an episode's hang on the episode).
    std::vector<std::shared_ptr<Language>> languages() const;
    void addLanguagesObject(const std::shared_ptr<Language>& language);
    void removeLanguagesObject(const std::shared_ptr<Language>& language);
    std::vector<std::shared_ptr<Season>> seasons() const;
    void addSeasonsObject(const std::shared_ptr<Season>& season);
    void removeSeasonsObject(const std::shared_ptr<Season>& season);

    // The movie's offered voice-overs sorted by languageName: those from the second file host
    // when any of them is offered, otherwise the offered others.
    std::vector<std::shared_ptr<Language>> activeLanguages() const;
    // The season the show page opens first: the last one for a show never opened (nothing
    // when seasonsCount was never set), 0 for -1, otherwise the one last opened.
    std::optional<int32_t> seasonNumberToView() const;
};
