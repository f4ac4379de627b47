#include "app/Artwork.h"

#include "app/Category.h"
#include "app/Language.h"
#include "app/Season.h"
#include "platform/coredata/SortDescriptor.h"

#include <algorithm>

namespace {

std::vector<std::shared_ptr<Language>> sortedByLanguageName(std::vector<std::shared_ptr<Language>> languages)
{
    const CoreData::SortDescriptor byName("languageName");
    std::stable_sort(languages.begin(), languages.end(), [&](const auto& a, const auto& b) {
        return byName.compareObject(Foundation::Value(a), Foundation::Value(b)) ==
               Foundation::ComparisonResult::Ascending;
    });
    return languages;
}

} // namespace

std::vector<std::shared_ptr<Category>> Artwork::categories() const
{
    return toMany<Category>("categories");
}

void Artwork::addCategoriesObject(const std::shared_ptr<Category>& category)
{
    addToMany("categories", category);
}

void Artwork::removeCategoriesObject(const std::shared_ptr<Category>& category)
{
    removeFromMany("categories", category);
}

std::vector<std::shared_ptr<Language>> Artwork::languages() const
{
    return toMany<Language>("languages");
}

void Artwork::addLanguagesObject(const std::shared_ptr<Language>& language)
{
    addToMany("languages", language);
}

void Artwork::removeLanguagesObject(const std::shared_ptr<Language>& language)
{
    removeFromMany("languages", language);
}

std::vector<std::shared_ptr<Season>> Artwork::seasons() const
{
    return toMany<Season>("seasons");
}

void Artwork::addSeasonsObject(const std::shared_ptr<Season>& season)
{
    addToMany("seasons", season);
}

void Artwork::removeSeasonsObject(const std::shared_ptr<Season>& season)
{
    removeFromMany("seasons", season);
}

std::vector<std::shared_ptr<Language>> Artwork::activeLanguages() const
{
    std::vector<std::shared_ptr<Language>> secondHost;
    std::vector<std::shared_ptr<Language>> others;
    for (auto& language : languages()) {
        if (!language->isActive())
            continue;
        (language->fromExUa() ? secondHost : others).push_back(language);
    }
    return sortedByLanguageName(secondHost.empty() ? std::move(others) : std::move(secondHost));
}

std::optional<int32_t> Artwork::seasonNumberToView() const
{
    const int32_t viewed = lastViewedSeasonNumber();
    if (viewed == 0) {
        Foundation::Value count = valueForKey("seasonsCount");
        return count.isNull() ? std::nullopt : std::optional<int32_t>(count.intValue());
    }
    return viewed == -1 ? 0 : viewed;
}
