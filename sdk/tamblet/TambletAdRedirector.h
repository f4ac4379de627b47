// The click road of every unit: reports the click to the ad's click link and opens the promoted
// item (the store sheet, the browser or the in-app browser). At most one block is called, once,
// on the main thread; the redirector keeps itself alive until then.
//
// Stand-in until the click road lands: the click is posted and a redirect counts as an opening.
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

    static std::shared_ptr<TambletAdRedirector> initWithModel(std::shared_ptr<TambletAdModel> model);
    void openStoreOnSuccess(SuccessBlock onSuccess, FailureBlock onFailure, bool openInside,
                            const std::string& appOrSite, bool followRedirect);
    void openStoreInside(bool openInside, const std::string& appOrSite, bool followRedirect);

private:
    std::shared_ptr<TambletAdModel> m_model;
};
