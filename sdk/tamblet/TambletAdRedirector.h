// Stand-in for the click road while it is being built beside this unit: the interface the units
// code against, with a click that never answers. Replaced by the real redirector on merge.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "sdk/tamblet/TambletAdFetcher.h"
#include "sdk/tamblet/TambletAdModel.h"

#include <functional>
#include <memory>
#include <string>

class TambletAdRedirector : public Foundation::Named<TambletAdRedirector, "TambletAdRedirector"> {
public:
    using Events = TambletAdFetcher::Analytics;
    using SuccessBlock = std::function<void(const Events& events)>;
    using FailureBlock = std::function<void(const Foundation::ErrorPtr& error, const Events& events)>;
    static std::shared_ptr<TambletAdRedirector> initWithModel(std::shared_ptr<TambletAdModel> model)
    {
        auto redirector = std::make_shared<TambletAdRedirector>();
        redirector->m_model = std::move(model);
        return redirector;
    }
    void openStoreOnSuccess(SuccessBlock, FailureBlock, bool, const std::string&, bool) {}
    void openStoreInside(bool, const std::string&, bool) {}

private:
    std::shared_ptr<TambletAdModel> m_model;
};
