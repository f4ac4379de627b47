#include "app/Quality.h"

#include "app/Language.h"

std::shared_ptr<Language> Quality::language() const
{
    return toOne<Language>("language");
}

void Quality::setLanguage(const std::shared_ptr<Language>& language)
{
    setToOne("language", language);
}
