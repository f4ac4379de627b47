#include "toolkit/AdsView.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ThreadChecker.h"

namespace {

AdsView::Filler& installedFiller()
{
    static Foundation::NoDestructor<AdsView::Filler> s_filler;
    return *s_filler;
}

} // namespace

void AdsView::initAds()
{
    Foundation::checkMainThread();
    // A copy: the filler may install another while it runs.
    if (Filler fill = installedFiller())
        fill(*this);
}

void AdsView::setFiller(Filler filler)
{
    Foundation::checkMainThread();
    installedFiller() = std::move(filler);
}
