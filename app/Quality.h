// One playable file of a voice-over in the catalogue store, found by (langId, qualityName). The
// video resolution records one per usable picture size; the name starts with its index in
// parentheses, so sorting by name follows the picture size.
#pragma once

#include "app/EntityValues.h"
#include "platform/coredata/ManagedObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class Language;

class Quality : public CoreData::ManagedObject {
public:
    static constexpr const char* EntityName = "Quality";

    // The voice-over's backendId.
    int32_t langId() const { return valueForKey("langId").intValue(); }
    void setLangId(int32_t value) { setValueForKey("langId", value); }
    std::string qualityName() const { return EntityValues::text(valueForKey("qualityName")); }
    void setQualityName(const std::optional<std::string>& value)
    {
        setValueForKey("qualityName", EntityValues::valueOf(value));
    }
    std::string directURL() const { return EntityValues::text(valueForKey("directURL")); }
    void setDirectURL(const std::optional<std::string>& value)
    {
        setValueForKey("directURL", EntityValues::valueOf(value));
    }
    // The size for display ("12 мб").
    std::string fileSize() const { return EntityValues::text(valueForKey("fileSize")); }
    void setFileSize(const std::optional<std::string>& value)
    {
        setValueForKey("fileSize", EntityValues::valueOf(value));
    }
    double fileBytes() const { return valueForKey("fileBytes").doubleValue(); }
    void setFileBytes(double value) { setValueForKey("fileBytes", value); }

    std::shared_ptr<Language> language() const;
    void setLanguage(const std::shared_ptr<Language>& language);
};
