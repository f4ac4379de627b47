#include "toolkit/popups/EpisodePopupPresenter.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ServiceSlot.h"

namespace {

Foundation::ServiceSlot<EpisodePopupPresenter>& presenterSlot()
{
    static Foundation::NoDestructor<Foundation::ServiceSlot<EpisodePopupPresenter>> s_slot;
    return *s_slot;
}

} // namespace

std::shared_ptr<EpisodePopupPresenter> EpisodePopupPresenter::shared()
{
    return presenterSlot().get();
}

void EpisodePopupPresenter::setShared(std::shared_ptr<EpisodePopupPresenter> presenter)
{
    presenterSlot().install(std::move(presenter));
}
