// One episode in the catalogue store, found by (parentId, seasonNumber, episodeNumber). The
// show-details import creates it with its still and title, the episode-details import attaches
// its voice-overs, and playback keeps the watched fraction and the resume position on it.
#pragma once

#include "app/EntityValues.h"
#include "platform/coredata/ManagedObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Language;
class Season;

class Episode : public CoreData::ManagedObject {
public:
    static constexpr const char* EntityName = "Episode";

    // The show's backendId.
    int32_t parentId() const { return valueForKey("parentId").intValue(); }
    void setParentId(int32_t value) { setValueForKey("parentId", value); }
    int32_t seasonNumber() const { return valueForKey("seasonNumber").intValue(); }
    void setSeasonNumber(int32_t value) { setValueForKey("seasonNumber", value); }
    int32_t episodeNumber() const { return valueForKey("episodeNumber").intValue(); }
    void setEpisodeNumber(int32_t value) { setValueForKey("episodeNumber", value); }
    std::string title() const { return EntityValues::text(valueForKey("title")); }
    void setTitle(const std::optional<std::string>& value)
    {
        setValueForKey("title", EntityValues::valueOf(value));
    }
    std::string thumbURL() const { return EntityValues::text(valueForKey("thumbURL")); }
    void setThumbURL(const std::optional<std::string>& value)
    {
        setValueForKey("thumbURL", EntityValues::valueOf(value));
    }
    bool languagesWasStored() const { return valueForKey("languagesWasStored").boolValue(); }
    void setLanguagesWasStored(bool value) { setValueForKey("languagesWasStored", value); }
    // Seconds; 0 once watched to the end.
    double initialPlaybackTime() const { return valueForKey("initialPlaybackTime").doubleValue(); }
    void setInitialPlaybackTime(double value) { setValueForKey("initialPlaybackTime", value); }
    // The watched fraction, 0 to 1.
    float playbackProgress() const { return valueForKey("playbackProgress").floatValue(); }
    void setPlaybackProgress(float value) { setValueForKey("playbackProgress", value); }

    std::shared_ptr<Season> season() const;
    void setSeason(const std::shared_ptr<Season>& season);
    std::vector<std::shared_ptr<Language>> languages() const;
    void addLanguagesObject(const std::shared_ptr<Language>& language);
    void removeLanguagesObject(const std::shared_ptr<Language>& language);

    // The offered voice-overs in the relationship's order, except that the first "RU" one
    // comes first.
    std::vector<std::shared_ptr<Language>> activeLanguages() const;
};
