#include "app/Episode.h"

#include "app/Language.h"
#include "app/Season.h"

#include <algorithm>

std::shared_ptr<Season> Episode::season() const
{
    return toOne<Season>("season");
}

void Episode::setSeason(const std::shared_ptr<Season>& season)
{
    setToOne("season", season);
}

std::vector<std::shared_ptr<Language>> Episode::languages() const
{
    return toMany<Language>("languages");
}

void Episode::addLanguagesObject(const std::shared_ptr<Language>& language)
{
    addToMany("languages", language);
}

void Episode::removeLanguagesObject(const std::shared_ptr<Language>& language)
{
    removeFromMany("languages", language);
}

std::vector<std::shared_ptr<Language>> Episode::activeLanguages() const
{
    std::vector<std::shared_ptr<Language>> active;
    for (auto& language : languages())
        if (language->isActive())
            active.push_back(language);
    // The code is compared exactly: "ru" stays where it is.
    auto russian = std::find_if(active.begin(), active.end(),
                                [](const auto& language) { return language->languageName() == "RU"; });
    if (russian != active.end())
        std::rotate(active.begin(), russian, russian + 1);
    return active;
}
