// The user's language and region: the preferred languages (which pick the bundle's
// localisation) and the current locale's identifier (collation, number formats). The device
// profile sets them at launch.
#pragma once

#include <string>
#include <vector>

namespace Foundation {

class Locale {
public:
    // Language codes, most preferred first ("ru", "en"); default {"ru", "en"}.
    static std::vector<std::string> preferredLanguages();
    static void setPreferredLanguages(std::vector<std::string> languages);
    // The current locale's identifier ("ru_RU"); default "ru_RU". Setting it also sets the
    // default locale for collation.
    static std::string currentLocaleIdentifier();
    static void setCurrentLocaleIdentifier(const std::string& identifier);
};

} // namespace Foundation
