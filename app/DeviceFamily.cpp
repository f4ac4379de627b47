#include "app/DeviceFamily.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ServiceSlot.h"

#include <mutex>

namespace {

Foundation::ServiceSlot<DeviceFamily>& currentFamily()
{
    static Foundation::NoDestructor<Foundation::ServiceSlot<DeviceFamily>> s_slot(
        [] { return std::make_shared<DeviceFamily>(); });
    return *s_slot;
}

struct Makers {
    std::mutex mutex;
    DeviceFamily::Maker tablet;
    DeviceFamily::Maker phone;

    DeviceFamily::Maker& of(DeviceFamily::Kind kind)
    {
        return kind == DeviceFamily::Kind::Tablet ? tablet : phone;
    }
};

Makers& makers()
{
    static Foundation::NoDestructor<Makers> s_makers;
    return *s_makers;
}

} // namespace

std::shared_ptr<DeviceFamily> DeviceFamily::current()
{
    return currentFamily().get();
}

void DeviceFamily::setCurrent(std::shared_ptr<DeviceFamily> family)
{
    currentFamily().install(std::move(family));
}

void DeviceFamily::setMaker(Kind kind, Maker maker)
{
    std::lock_guard lock(makers().mutex);
    makers().of(kind) = std::move(maker);
}

std::shared_ptr<DeviceFamily> DeviceFamily::make(Kind kind)
{
    Maker maker;
    {
        std::lock_guard lock(makers().mutex);
        maker = makers().of(kind);
    }
    std::shared_ptr<DeviceFamily> made = maker ? maker() : nullptr;
    return made ? made : std::make_shared<DeviceFamily>();
}

std::string DeviceFamily::alertTitle()
{
    return Foundation::Bundle::mainBundle()->localizedString("Келмора", "", "");
}
