#include "sdk/hvx/mediation/HVXMediationClasses.h"

#include "platform/runtime/Class.h"
#include "sdk/hvx/mediation/detail/HVXMAdNetworkAdapter.h"
#include "sdk/hvx/mediation/detail/HVXMAdapterCustomEvents.h"
#include "sdk/hvx/mediation/detail/HVXMAdapterHTML.h"
#include "sdk/hvx/mediation/detail/HVXMAdapterHarlundPexoraAds.h"
#include "sdk/hvx/mediation/detail/HVXMToHVXGlue.h"
#include "sdk/hvx/requests/HVXRequestPrivate.h"
#include "sdk/hvx/support/HVXSession.h"

#include <mutex>

namespace {

template <class Adapter> void registerAdapter()
{
    Runtime::registerClass<Adapter>({.protocols = {HVXMAdNetworkAdapter::ProtocolName},
                                     .selectors = HVXMAdNetworkAdapter::adapterSelectors(),
                                     .factory = Runtime::factoryOf<Adapter>()});
}

} // namespace

void registerMediationClasses()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        registerAdapter<HVXMAdapterHarlundPexoraAds>();
        registerAdapter<HVXMAdapterCustomEvents>();
        registerAdapter<HVXMAdapterHTML>();
        HVXMToHVXGlue::install();
        HVXRequestPrivate::setAvailableAdapterNames([] {
            std::vector<std::string> names;
            if (auto available = HVXMAdNetworkAdapter::availableAdapterNames())
                names.assign(available->begin(), available->end());
            return names;
        });
        HVXSession::addEarlyActivity([] { HVXMAdNetworkAdapter::availableAdapterNames(); });
    });
}
