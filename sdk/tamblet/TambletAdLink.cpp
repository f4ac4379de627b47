#include "sdk/tamblet/TambletAdLink.h"

#include "platform/foundation/ThreadChecker.h"
#include "sdk/tamblet/TambletAdRedirector.h"
#include "sdk/tamblet/TambletLog.h"
#include "sdk/tamblet/detail/TambletUnitSupport.h"

std::shared_ptr<TambletAdLink> TambletAdLink::initAdLinkWithFetchURL(std::optional<std::string> fetchURL)
{
    auto link = Foundation::Object::create<TambletAdLink>();
    link->m_fetchURL = std::move(fetchURL);
    return link;
}

void TambletAdLink::loadAd()
{
    loadWithSuccessHandler(nullptr, nullptr);
}

void TambletAdLink::loadWithSuccessHandler(SuccessHandler onSuccess, FailureHandler onFailure)
{
    Foundation::checkMainThread();
    if (!m_fetchURL) {
        linkError(TambletAdFetcher::createError("Invalid fetch URL"), onFailure);
        return;
    }
    if (m_loading) {
        TambletLog("Link is already loading!");
        return;
    }
    m_loading = true;
    TambletLog("Requesting link data.");
    auto self = this->self<TambletAdLink>();
    TambletUnitSupport::fetchOnce(
        std::make_shared<TambletLinkAdFetcher>(), m_fetchURL,
        [self, onSuccess, onFailure](const std::shared_ptr<TambletAdModel>& model) {
            if (self->configureFromModel(model)) {
                self->adLoaded(onSuccess);
                self->m_onFailureHandler = onFailure;
                if (self->m_shouldOpen) {
                    self->m_shouldOpen = false;
                    self->openITunes();
                }
            } else {
                self->linkError(TambletAdFetcher::createError("Error while creating link."), onFailure);
            }
            self->m_loading = false;
        },
        [self, onFailure](const Foundation::ErrorPtr& error) {
            self->linkError(error, onFailure);
            self->m_loading = false;
        });
}

bool TambletAdLink::configureFromModel(const std::shared_ptr<TambletAdModel>& model)
{
    if (!model || !model->clickUrlString)
        return false;
    m_model = model;
    return true;
}

bool TambletAdLink::isLoaded() const
{
    return m_model && m_model->clickUrlString;
}

void TambletAdLink::openLink()
{
    linkOpened();
    if (isLoaded()) {
        openITunes();
        return;
    }
    loadAd();
    m_shouldOpen = true;
}

void TambletAdLink::linkOpened()
{
    TambletUnitSupport::announce("Opening link.", SuccessHandler(), self<TambletAdLink>(), m_delegate,
                                 &TambletAdsDelegate::tambletUserClickedInTheAd);
}

void TambletAdLink::notifyImpression()
{
    TambletUnitSupport::postImpression(m_model->impressionUrlString);
}

void TambletAdLink::openITunes()
{
    notifyImpression();
    auto self = this->self<TambletAdLink>();
    auto store = TambletAdRedirector::initWithModel(m_model);
    m_store = store;
    store->openStoreOnSuccess(
        [self](const TambletAdRedirector::Events&) {
            self->m_onFailureHandler = nullptr;
            self->m_store = nullptr;
        },
        [self](const Foundation::ErrorPtr& error, const TambletAdRedirector::Events&) {
            self->linkError(error, self->m_onFailureHandler);
            self->m_store = nullptr;
        },
        m_model->openInside, m_model->appOrSite, m_model->followRedirect);
}

void TambletAdLink::adLoaded(const SuccessHandler& onSuccess)
{
    TambletUnitSupport::announce("Link did received.", onSuccess, self<TambletAdLink>(), m_delegate,
                                 &TambletAdsDelegate::tambletAdDidReceive);
}

void TambletAdLink::linkError(const Foundation::ErrorPtr& error, const FailureHandler& onFailure)
{
    TambletUnitSupport::logFailure("Error on link: %@", error, onFailure, self<TambletAdLink>());
    m_onFailureHandler = nullptr;
    TambletUnitSupport::tellFailure(m_delegate, error);
}
