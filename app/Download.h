// One entry of the download queue in the catalogue store, found by (languageId, artworkType);
// the queue runs its entries oldest createDate first. It has no relationships: the voice-over
// it downloads is found again by its key when the file arrives.
#pragma once

#include "app/EntityValues.h"
#include "platform/coredata/ManagedObject.h"

#include <cstdint>
#include <optional>
#include <string>

class Download : public CoreData::ManagedObject {
public:
    static constexpr const char* EntityName = "Download";

    // The voice-over's backendId.
    int32_t languageId() const { return valueForKey("languageId").intValue(); }
    void setLanguageId(int32_t value) { setValueForKey("languageId", value); }
    // The ArtworkType of the voice-over.
    int32_t artworkType() const { return valueForKey("artworkType").intValue(); }
    void setArtworkType(int32_t value) { setValueForKey("artworkType", value); }
    std::string title() const { return EntityValues::text(valueForKey("title")); }
    void setTitle(const std::optional<std::string>& value)
    {
        setValueForKey("title", EntityValues::valueOf(value));
    }
    // The poster's address.
    std::string postal() const { return EntityValues::text(valueForKey("postal")); }
    void setPostal(const std::optional<std::string>& value)
    {
        setValueForKey("postal", EntityValues::valueOf(value));
    }
    std::string fileUrl() const { return EntityValues::text(valueForKey("fileUrl")); }
    void setFileUrl(const std::optional<std::string>& value)
    {
        setValueForKey("fileUrl", EntityValues::valueOf(value));
    }
    // Bytes.
    int64_t fileSize() const { return valueForKey("fileSize").integerValue(); }
    void setFileSize(int64_t value) { setValueForKey("fileSize", value); }
    bool isPaused() const { return valueForKey("isPaused").boolValue(); }
    void setIsPaused(bool value) { setValueForKey("isPaused", value); }
    bool isWaiting() const { return valueForKey("isWaiting").boolValue(); }
    void setIsWaiting(bool value) { setValueForKey("isWaiting", value); }
    // The fraction done when the transfer was paused, 0 to 1.
    double storedProgress() const { return valueForKey("storedProgress").doubleValue(); }
    void setStoredProgress(double value) { setValueForKey("storedProgress", value); }
    std::optional<Foundation::Date> createDate() const
    {
        return EntityValues::optionalDate(valueForKey("createDate"));
    }
    void setCreateDate(const std::optional<Foundation::Date>& value)
    {
        setValueForKey("createDate", EntityValues::valueOf(value));
    }
};
