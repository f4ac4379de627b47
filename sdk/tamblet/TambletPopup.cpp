#include "sdk/tamblet/TambletPopup.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/AlertView.h"
#include "sdk/tamblet/TambletAdRedirector.h"
#include "sdk/tamblet/TambletLog.h"
#include "sdk/tamblet/detail/TambletUnitSupport.h"

std::shared_ptr<TambletPopup> TambletPopup::initPopupWithFetchURL(std::optional<std::string> fetchURL)
{
    auto popup = Foundation::Object::create<TambletPopup>();
    popup->m_fetchURL = std::move(fetchURL);
    return popup;
}

void TambletPopup::loadAd()
{
    loadWithSuccessHandler(nullptr, nullptr, nullptr);
}

void TambletPopup::loadWithSuccessHandler(SuccessHandler onSuccess, FailureHandler onFailure,
                                          ClickHandler onClick)
{
    Foundation::checkMainThread();
    if (!m_fetchURL) {
        adError(TambletAdFetcher::createError("Invalid fetch URL"), onFailure);
        return;
    }
    if (m_loading) {
        TambletLog("Popup is already loading");
        return;
    }
    TambletLog("Loading Popup data.");
    m_loading = true;
    auto self = this->self<TambletPopup>();
    TambletUnitSupport::fetchOnce(
        std::make_shared<TambletPopupAdFetcher>(), m_fetchURL,
        [self, onSuccess, onFailure, onClick](const std::shared_ptr<TambletAdModel>& model) {
            if (self->configureFromModel(model)) {
                self->adLoaded(onSuccess);
                self->m_onClickHandler = onClick;
                self->m_onFailureHandler = onFailure;
                if (self->m_shouldOpen) {
                    self->m_shouldOpen = false;
                    self->showAd();
                }
            } else {
                self->adError(TambletAdFetcher::createError("Popup data could not be loaded."), onFailure);
            }
            self->m_loading = false;
        },
        [self, onFailure](const Foundation::ErrorPtr& error) {
            self->adError(error, onFailure);
            self->m_loading = false;
        });
}

bool TambletPopup::configureFromModel(const std::shared_ptr<TambletAdModel>& model)
{
    m_model = model->copy();
    if (!m_model->message || m_model->message->empty())
        m_model->message = DefaultMessage;
    return m_model->clickUrlString.has_value();
}

bool TambletPopup::isLoaded() const
{
    return m_model && m_model->clickUrlString;
}

void TambletPopup::showAd()
{
    if (!isLoaded()) {
        loadAd();
        m_shouldOpen = true;
        return;
    }
    m_popup = Foundation::Object::create<UIKit::AlertView>(
        m_model->message.value_or(DefaultMessage), std::string(), self<TambletPopup>(), std::string(NoTitle),
        std::vector<std::string>{YesTitle});
    m_keptWhileShown = self<TambletPopup>();
    m_popup->show();
    notifyImpression(m_model->impressionUrlString);
}

void TambletPopup::notifyImpression(const std::optional<std::string>& url)
{
    TambletUnitSupport::postImpression(url);
}

void TambletPopup::alertViewClickedButtonAtIndex(UIKit::AlertView&, int buttonIndex)
{
    if (buttonIndex == 1) {
        adClicked();
        openITunes();
    } else {
        adClosed();
    }
}

void TambletPopup::alertViewDidDismissWithButtonIndex(UIKit::AlertView&, int)
{
    // Let go of the popup on a later turn: the alert is still telling it.
    if (auto kept = std::move(m_keptWhileShown))
        Dispatch::Queue::main().async([kept] {});
}

void TambletPopup::adClicked()
{
    TambletUnitSupport::announce("Popup clicked.", m_onClickHandler, self<TambletPopup>(), m_delegate,
                                 &TambletAdsDelegate::tambletUserClickedInTheAd);
}

void TambletPopup::adClosed()
{
    TambletUnitSupport::announce("Popup 'no' clicked.", ClickHandler(), self<TambletPopup>(), m_delegate,
                                 &TambletAdsDelegate::tambletUserClosedTheAd);
}

void TambletPopup::openITunes()
{
    auto self = this->self<TambletPopup>();
    auto store = TambletAdRedirector::initWithModel(m_model);
    m_store = store;
    store->openStoreOnSuccess(
        [self](const TambletAdRedirector::Events&) {
            self->handlersRelease();
            self->m_store = nullptr;
        },
        [self](const Foundation::ErrorPtr& error, const TambletAdRedirector::Events&) {
            self->adError(error, self->m_onFailureHandler);
            self->m_store = nullptr;
        },
        m_model->openInside, m_model->appOrSite, m_model->followRedirect);
    // Answered: the next showAd fetches a new ad. The redirector has its own model.
    m_model = m_model->copy();
    m_model->clickUrlString = std::nullopt;
}

void TambletPopup::adLoaded(const SuccessHandler& onSuccess)
{
    TambletUnitSupport::announce("Popup did received.", onSuccess, self<TambletPopup>(), m_delegate,
                                 &TambletAdsDelegate::tambletAdDidReceive);
}

void TambletPopup::adError(const Foundation::ErrorPtr& error, const FailureHandler& onFailure)
{
    TambletUnitSupport::logFailure("Error on popup: %@", error, onFailure, self<TambletPopup>());
    handlersRelease();
    TambletUnitSupport::tellFailure(m_delegate, error);
}

void TambletPopup::handlersRelease()
{
    m_onClickHandler = nullptr;
    m_onFailureHandler = nullptr;
}
