#include "app/CatalogueHandOff.h"

#include <mutex>

namespace {

std::mutex s_sharedMutex;
std::shared_ptr<CatalogueHandOff> s_shared;
bool s_installed = false;

} // namespace

std::shared_ptr<CatalogueHandOff> CatalogueHandOff::sharedHandOff()
{
    std::lock_guard lock(s_sharedMutex);
    if (!s_shared)
        s_shared = std::make_shared<CatalogueHandOff>();
    return s_shared;
}

void CatalogueHandOff::setSharedHandOff(std::shared_ptr<CatalogueHandOff> handOff)
{
    std::lock_guard lock(s_sharedMutex);
    s_shared = std::move(handOff);
    s_installed = true;
}

void CatalogueHandOff::installDefault(std::shared_ptr<CatalogueHandOff> handOff)
{
    std::lock_guard lock(s_sharedMutex);
    if (s_installed)
        return;
    s_shared = std::move(handOff);
    s_installed = true;
}
