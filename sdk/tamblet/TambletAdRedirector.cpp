#include "sdk/tamblet/TambletAdRedirector.h"

#include "sdk/tamblet/TambletDeviceInfo.h"
#include "sdk/tamblet/TambletHttpClient.h"

std::shared_ptr<TambletAdRedirector> TambletAdRedirector::initWithModel(std::shared_ptr<TambletAdModel> model)
{
    auto redirector = std::make_shared<TambletAdRedirector>();
    redirector->m_model = std::move(model);
    return redirector;
}

void TambletAdRedirector::openStoreOnSuccess(SuccessBlock onSuccess, FailureBlock onFailure, bool,
                                             const std::string&, bool)
{
    auto self = this->self<TambletAdRedirector>();
    TambletHttpClient::post(
        TambletDeviceInfo().toTambletJsonEntity(),
        m_model ? m_model->clickUrlString.value_or("") : std::string(),
        [self, onSuccess, onFailure](const Foundation::HTTPURLResponsePtr& response,
                                     const Foundation::Data&) {
            int status = response ? response->statusCode() : 0;
            if (status == 302 || status == 303)
                onSuccess({});
            else
                onFailure(Foundation::Error::create("Click failed", -1), {});
        },
        [self, onFailure](const Foundation::ErrorPtr& error) { onFailure(error, {}); });
}

void TambletAdRedirector::openStoreInside(bool, const std::string&, bool) {}
