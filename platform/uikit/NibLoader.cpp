#include "platform/uikit/NibLoader.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ServiceSlot.h"

namespace UIKit {

namespace {

Foundation::ServiceSlot<NibLoader>& nibLoader()
{
    static Foundation::NoDestructor<Foundation::ServiceSlot<NibLoader>> s_slot;
    return *s_slot;
}

} // namespace

std::shared_ptr<NibLoader> NibLoader::sharedLoader()
{
    return nibLoader().get();
}

void NibLoader::setSharedLoader(std::shared_ptr<NibLoader> loader)
{
    nibLoader().install(std::move(loader));
}

} // namespace UIKit
