#include "app/CatalogueHandOff.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ServiceSlot.h"

namespace {

Foundation::ServiceSlot<CatalogueHandOff>& catalogueHandOff()
{
    static Foundation::NoDestructor<Foundation::ServiceSlot<CatalogueHandOff>> s_slot(
        [] { return std::make_shared<CatalogueHandOff>(); });
    return *s_slot;
}

} // namespace

std::shared_ptr<CatalogueHandOff> CatalogueHandOff::sharedHandOff()
{
    return catalogueHandOff().get();
}

void CatalogueHandOff::setSharedHandOff(std::shared_ptr<CatalogueHandOff> handOff)
{
    catalogueHandOff().install(std::move(handOff));
}

void CatalogueHandOff::installDefault(std::shared_ptr<CatalogueHandOff> handOff)
{
    catalogueHandOff().installDefault(std::move(handOff));
}
