#include "sdk/tamblet/TambletAdRedirector.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/runtime/Class.h"
#include "platform/services/StoreProductViewController.h"
#include "platform/uikit/Application.h"
#include "sdk/tamblet/TambletGambiClicker.h"
#include "sdk/tamblet/TambletHttpClient.h"
#include "sdk/tamblet/TambletLog.h"
#include "sdk/tamblet/TambletStoreController.h"
#include "sdk/tamblet/TambletWebViewController.h"

std::shared_ptr<TambletAdRedirector> TambletAdRedirector::initWithModel(std::shared_ptr<TambletAdModel> model)
{
    auto redirector = Foundation::Object::create<TambletAdRedirector>();
    redirector->m_model = std::move(model);
    redirector->m_analyticsEvent = TambletAnalyticsEventClick::event();
    if (redirector->m_model)
        redirector->m_analyticsEvent->setUrl(redirector->m_model->clickUrlString);
    return redirector;
}

void TambletAdRedirector::openStoreOnSuccess(SuccessBlock onSuccess, FailureBlock onFailure, bool openInside,
                                             const std::string& appOrSite, bool followRedirect)
{
    Foundation::checkMainThread();
    TambletLog("Loading iTunes url.");
    const std::string body = m_postData.value_or("");
    const std::string url = m_model && m_model->clickUrlString ? *m_model->clickUrlString : "";
    // The blocks hand out the redirector itself, which keeps it until one of them has run.
    auto self = this->self<TambletAdRedirector>();
    if (followRedirect) {
        TambletHttpClient::postWithFollowRedirect(
            body, url,
            [self, onSuccess, onFailure, openInside,
             appOrSite](const Foundation::HTTPURLResponsePtr& response,
                        const std::optional<Foundation::URL>& lastURL) {
                if (self->isRedirectOk(response, onFailure))
                    self->openUrl(lastURL, onSuccess, onFailure, openInside, appOrSite);
            },
            [self, onFailure](const Foundation::ErrorPtr& error) {
                self->didFailWithError(error, onFailure);
            });
        return;
    }
    TambletGambiClicker::postClick(
        body, url,
        [self, onSuccess, onFailure, openInside, appOrSite](const std::optional<Foundation::URL>& destination,
                                                            const Foundation::ErrorPtr& error) {
            if (error)
                self->didFailWithError(error, onFailure);
            else
                self->openUrl(destination, onSuccess, onFailure, openInside, appOrSite);
        });
}

void TambletAdRedirector::openStoreInside(bool openInside, const std::string& appOrSite, bool followRedirect)
{
    openStoreOnSuccess(nullptr, nullptr, openInside, appOrSite, followRedirect);
}

uint64_t TambletAdRedirector::statusFromResponse(const Foundation::HTTPURLResponsePtr& response)
{
    return response ? uint64_t(response->statusCode()) : 0;
}

bool TambletAdRedirector::isRedirectOk(const Foundation::HTTPURLResponsePtr& response,
                                       const FailureBlock& onFailure)
{
    const uint64_t status = statusFromResponse(response);
    m_analyticsEvent->setStatus(int64_t(status));
    if (status == 200 || status == 302 || status == 303)
        return true;
    didFailWithString(Foundation::format(status == 204 ? NoAdsFormat : RedirectErrorFormat, status),
                      onFailure);
    return false;
}

void TambletAdRedirector::openUrl(const std::optional<Foundation::URL>& url, const SuccessBlock& onSuccess,
                                  const FailureBlock& onFailure, bool openInside,
                                  const std::string& appOrSite)
{
    if (!url) {
        didFailWithString(NoURLMessage, onFailure);
        return;
    }
    TambletLog("Opening iTunes.");
    if (Runtime::classNamed(StoreKit::StoreProductViewController::staticClassName()) && m_model &&
        m_model->marketId) {
        m_storeController = Foundation::Object::create<TambletStoreController>();
        m_storeController->openStoreWithITunesItemId(Foundation::integerValue(*m_model->marketId));
        Foundation::NotificationCenter::defaultCenter().post(DidOpenStoreNotification,
                                                             Foundation::Value(self<Foundation::Object>()));
    } else if (!openInside || appOrSite == "app") {
        UIKit::Application::sharedApplication()->openURL(*url);
    } else {
        // Its window keeps the browser while it is shown.
        Foundation::Object::create<TambletWebViewController>(*url)->showWithCloseHandler(
            [](const std::shared_ptr<TambletWebViewController>&) {});
    }
    m_analyticsEvent->complete();
    if (onSuccess)
        onSuccess({m_analyticsEvent});
}

void TambletAdRedirector::didFailWithString(const std::string& message, const FailureBlock& onFailure)
{
    didFailWithError(Foundation::Error::create(message, -1), onFailure);
}

void TambletAdRedirector::didFailWithError(const Foundation::ErrorPtr& error, const FailureBlock& onFailure)
{
    if (auto delegate = m_delegate.lock())
        delegate->tambletAdDidFailWithError(error);
    const std::string description = error ? error->localizedDescription() : "";
    m_analyticsEvent->setErrorMessage(description);
    m_analyticsEvent->complete();
    if (onFailure)
        onFailure(error, {m_analyticsEvent});
    TambletLog(Foundation::format("Error opening the store: %@", description));
}
