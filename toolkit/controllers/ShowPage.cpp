#include "toolkit/controllers/ShowPage.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ServiceSlot.h"

namespace {

// A family's page maker, held as a service (an empty maker is none).
Foundation::ServiceSlot<const ShowPage::Maker>& makerSlot(DeviceFamily::Kind kind)
{
    static Foundation::NoDestructor<Foundation::ServiceSlot<const ShowPage::Maker>> s_tablet;
    static Foundation::NoDestructor<Foundation::ServiceSlot<const ShowPage::Maker>> s_phone;
    return kind == DeviceFamily::Kind::Tablet ? *s_tablet : *s_phone;
}

} // namespace

void ShowPage::setMaker(DeviceFamily::Kind kind, Maker maker)
{
    makerSlot(kind).install(maker ? std::make_shared<const Maker>(std::move(maker)) : nullptr);
}

std::shared_ptr<ShowPage> ShowPage::make(DeviceFamily::Kind kind)
{
    auto maker = makerSlot(kind).get();
    const char* family = kind == DeviceFamily::Kind::Tablet ? "tablet" : "phone";
    if (!maker)
        Foundation::Exception::raise(Foundation::InternalInconsistencyException,
                                     std::string("No show page is installed for the ") + family +
                                         " (its screens install it when they register their classes)");
    auto page = (*maker)();
    if (!page)
        Foundation::Exception::raise(Foundation::InternalInconsistencyException,
                                     std::string("The ") + family + "'s show page maker made no page");
    return page;
}
