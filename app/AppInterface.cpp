#include "app/AppInterface.h"

#include <mutex>

namespace {

std::mutex s_makersMutex;
AppInterface::Maker s_tabletMaker;
AppInterface::Maker s_phoneMaker;

AppInterface::Maker& makerOf(AppInterface::Family family)
{
    return family == AppInterface::Family::Tablet ? s_tabletMaker : s_phoneMaker;
}

} // namespace

void AppInterface::setMaker(Family family, Maker maker)
{
    std::lock_guard lock(s_makersMutex);
    makerOf(family) = std::move(maker);
}

std::shared_ptr<AppInterface> AppInterface::make(Family family)
{
    Maker maker;
    {
        std::lock_guard lock(s_makersMutex);
        maker = makerOf(family);
    }
    std::shared_ptr<AppInterface> made = maker ? maker() : nullptr;
    return made ? made : std::make_shared<AppInterface>();
}
