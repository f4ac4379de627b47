// One voice-over of an episode (artworkType 1) or of a movie (artworkType 0) in the catalogue
// store, found by (backendId, artworkType). The episode-details import creates and offers it,
// the video resolution records its playable files (qualities) and whether that failed, and
// the download queue marks it downloaded with the library title and date. The library screens
// read downloadedFileTitle and downloadedFileThumbnail by key, like attributes.
#pragma once

#include "app/EntityValues.h"
#include "platform/coredata/ManagedObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Artwork;
class Episode;
class Quality;

class Language : public CoreData::ManagedObject {
public:
    static constexpr const char* EntityName = "Language";

    int32_t backendId() const { return valueForKey("backendId").intValue(); }
    void setBackendId(int32_t value) { setValueForKey("backendId", value); }
    // The ArtworkType.
    int32_t artworkType() const { return valueForKey("artworkType").intValue(); }
    void setArtworkType(int32_t value) { setValueForKey("artworkType", value); }
    bool isActive() const { return valueForKey("isActive").boolValue(); }
    void setIsActive(bool value) { setValueForKey("isActive", value); }
    // Upper-case language code: "RU", "EN", ...
    std::string languageName() const { return EntityValues::text(valueForKey("languageName")); }
    void setLanguageName(const std::optional<std::string>& value)
    {
        setValueForKey("languageName", EntityValues::valueOf(value));
    }
    // The embed page on the outside video site.
    std::string vkLink() const { return EntityValues::text(valueForKey("vkLink")); }
    void setVkLink(const std::optional<std::string>& value)
    {
        setValueForKey("vkLink", EntityValues::valueOf(value));
    }
    bool parseError() const { return valueForKey("parseError").boolValue(); }
    void setParseError(bool value) { setValueForKey("parseError", value); }
    // -1009 when the last resolution failed for want of a connection, otherwise 0.
    int32_t parseNetworkError() const { return valueForKey("parseNetworkError").intValue(); }
    void setParseNetworkError(int32_t value) { setValueForKey("parseNetworkError", value); }
    bool alreadyDownloaded() const { return valueForKey("alreadyDownloaded").boolValue(); }
    void setAlreadyDownloaded(bool value) { setValueForKey("alreadyDownloaded", value); }
    std::optional<Foundation::Date> downloadedDate() const
    {
        return EntityValues::optionalDate(valueForKey("downloadedDate"));
    }
    void setDownloadedDate(const std::optional<Foundation::Date>& value)
    {
        setValueForKey("downloadedDate", EntityValues::valueOf(value));
    }
    // Nothing until a download (or the migration of older downloads) set it.
    std::optional<std::string> artworkTitle() const
    {
        return EntityValues::optionalText(valueForKey("artworkTitle"));
    }
    void setArtworkTitle(const std::optional<std::string>& value)
    {
        setValueForKey("artworkTitle", EntityValues::valueOf(value));
    }
    bool fromExUa() const { return valueForKey("fromExUa").boolValue(); }
    void setFromExUa(bool value) { setValueForKey("fromExUa", value); }

    std::shared_ptr<Artwork> artwork() const;
    void setArtwork(const std::shared_ptr<Artwork>& artwork);
    std::shared_ptr<Episode> episode() const;
    void setEpisode(const std::shared_ptr<Episode>& episode);
    std::vector<std::shared_ptr<Quality>> qualities() const;
    void addQualitiesObject(const std::shared_ptr<Quality>& quality);
    void removeQualitiesObject(const std::shared_ptr<Quality>& quality);

    // "Англ" for "EN", "Рус" for "RU", any other code as it is.
    std::string translatedLanguage() const;
    // The qualities ascending by qualityName.
    std::vector<std::shared_ptr<Quality>> sortedQualities() const;
    // "<episode title>. (RU)", or "<localised Episode> 7. (RU)" when the title is empty.
    std::string downloadedFileTitle() const;
    // The episode's still; nothing without an episode.
    std::optional<std::string> downloadedFileThumbnail() const;
};
