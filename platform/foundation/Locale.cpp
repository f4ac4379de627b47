#include "platform/foundation/Locale.h"

#include "platform/foundation/NoDestructor.h"
#include <unicode/locid.h>

#include <mutex>

namespace Foundation {

namespace {
std::mutex s_localeMutex;
// Never destroyed: threads still at work while the process exits read them.
NoDestructor<std::vector<std::string>> s_languages(std::vector<std::string>{"ru", "en"});
NoDestructor<std::string> s_identifier;
} // namespace

std::vector<std::string> Locale::preferredLanguages()
{
    std::lock_guard lock(s_localeMutex);
    return *s_languages;
}

void Locale::setPreferredLanguages(std::vector<std::string> languages)
{
    std::lock_guard lock(s_localeMutex);
    *s_languages = std::move(languages);
}

std::string Locale::currentLocaleIdentifier()
{
    std::lock_guard lock(s_localeMutex);
    return s_identifier->empty() ? "ru_RU" : *s_identifier;
}

void Locale::setCurrentLocaleIdentifier(const std::string& identifier)
{
    std::lock_guard lock(s_localeMutex);
    *s_identifier = identifier;
    UErrorCode err = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(identifier.c_str()), err);
}

} // namespace Foundation
