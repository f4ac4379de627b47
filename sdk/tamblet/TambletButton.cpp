#include "sdk/tamblet/TambletButton.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "sdk/tamblet/TambletAdRedirector.h"
#include "sdk/tamblet/TambletLog.h"
#include "sdk/tamblet/detail/TambletUnitSupport.h"

#include <cmath>

std::shared_ptr<TambletButton> TambletButton::initButtonWithFetchURL(std::optional<std::string> fetchURL)
{
    auto button = Foundation::Object::create<TambletButton>();
    button->m_fetchURL = std::move(fetchURL);
    return button;
}

void TambletButton::didCreate()
{
    Named::didCreate();
    configure();
}

void TambletButton::configure()
{
    addGestureRecognizer(std::make_shared<UIKit::TapGestureRecognizer>(
        self<TambletButton>(),
        Runtime::actionOf<TambletButton>([](TambletButton& button, auto) { button.adClicked(); })));
    setTitle(std::string(Title), UIKit::ControlStateNormal);
    setBackgroundImage(imageWithColor(UIKit::Color::grayColor()), UIKit::ControlStateNormal);
    setBackgroundImage(imageWithColor(UIKit::Color::lightGrayColor()), UIKit::ControlStateSelected);
    layer()->setCornerRadius(5);
    setClipsToBounds(true);
}

std::shared_ptr<UIKit::Image> TambletButton::imageWithColor(const UIKit::Color& color)
{
    UIKit::GraphicsBeginImageContext({1, 1});
    if (auto context = UIKit::GraphicsGetCurrentContext()) {
        context->setFillColor(color.cgColor());
        context->fillRect({0, 0, 1, 1});
    }
    auto image = UIKit::GraphicsGetImageFromCurrentImageContext();
    UIKit::GraphicsEndImageContext();
    return image;
}

// Loading.

void TambletButton::loadAd()
{
    loadWithSuccessHandler(nullptr, nullptr, nullptr);
}

void TambletButton::loadWithSuccessHandler(SuccessHandler onSuccess, FailureHandler onFailure,
                                           ClickHandler onClick)
{
    Foundation::checkMainThread();
    if (!m_fetchURL) {
        buttonError(TambletAdFetcher::createError("Invalid fetch URL"), onFailure);
        return;
    }
    if (m_status != StatusIdle)
        return;
    TambletLog("Requesting banner data.");
    m_model = nullptr;
    m_status = StatusLoading;
    auto self = this->self<TambletButton>();
    TambletUnitSupport::fetchOnce(
        std::make_shared<TambletLinkAdFetcher>(), m_fetchURL,
        [self, onSuccess, onFailure, onClick](const std::shared_ptr<TambletAdModel>& model) {
            bool accepted = self->configureFromModel(model);
            self->setImpressionURL(model->impressionUrlString);
            if (!accepted) {
                self->buttonError(TambletAdFetcher::createError("Button data could not be updated"),
                                  onFailure);
                return;
            }
            self->m_status = StatusLoaded;
            self->adLoaded(onSuccess);
            self->m_onFailureHandler = onFailure;
            self->m_onClickHandler = onClick;
        },
        [self, onFailure](const Foundation::ErrorPtr& error) { self->buttonError(error, onFailure); });
}

bool TambletButton::configureFromModel(const std::shared_ptr<TambletAdModel>& model)
{
    if (!model || !model->clickUrlString)
        return false;
    m_model = model;
    return true;
}

void TambletButton::adLoaded(const SuccessHandler& onSuccess)
{
    TambletUnitSupport::announce("Button data did received.", onSuccess, self<TambletButton>(), m_delegate,
                                 &TambletAdsDelegate::tambletAdDidReceive);
}

void TambletButton::buttonError(const Foundation::ErrorPtr& error, const FailureHandler& onFailure,
                                bool keepStatus)
{
    if (!keepStatus)
        m_status = StatusFailed;
    TambletUnitSupport::logFailure("Error on button: %@", error, onFailure, self<TambletButton>());
    TambletUnitSupport::tellFailure(m_delegate, error);
    unClickedUi();
    handlersRelease();
}

void TambletButton::handlersRelease()
{
    m_onClickHandler = nullptr;
    m_onFailureHandler = nullptr;
}

// Impression.

std::optional<std::string> TambletButton::impressionURL()
{
    return m_impression.url();
}

void TambletButton::setImpressionURL(std::optional<std::string> url)
{
    m_impression.set(std::move(url), superview() != nullptr);
}

void TambletButton::notifyImpression()
{
    m_impression.post();
}

void TambletButton::willMoveToSuperview(const std::shared_ptr<UIKit::View>& newSuperview)
{
    Button::willMoveToSuperview(newSuperview);
    if (newSuperview)
        notifyImpression();
    else
        handlersRelease();
}

// Taps.

void TambletButton::adClicked()
{
    clickedUi();
    notifyClick();
    switch (m_status) {
    case StatusLoading:
        TambletLog("Ad loading");
        unClickedUi();
        break;
    case StatusLoaded:
        openITunes();
        break;
    case StatusFailed:
        buttonError(TambletAdFetcher::createError("Ad can't be loaded, create a new button"),
                    m_onFailureHandler);
        break;
    default:
        // Idle: not loaded yet, or an opening under way. Nothing failed, so the button stays
        // loadable.
        buttonError(TambletAdFetcher::createError("Button status undefined"), m_onFailureHandler, true);
        break;
    }
}

void TambletButton::notifyClick()
{
    TambletUnitSupport::announce("Button clicked.", m_onClickHandler, self<TambletButton>(), m_delegate,
                                 &TambletAdsDelegate::tambletUserClickedInTheAd);
}

void TambletButton::openITunes()
{
    auto self = this->self<TambletButton>();
    auto store = TambletAdRedirector::initWithModel(m_model);
    m_store = store;
    // Idle while the opening runs; its success loads the next ad.
    m_status = StatusIdle;
    store->openStoreOnSuccess(
        [self](const TambletAdRedirector::Events&) {
            self->loadWithSuccessHandler(
                [](const std::shared_ptr<TambletButton>& button) { button->unClickedUi(); },
                self->m_onFailureHandler, self->m_onClickHandler);
            self->m_store = nullptr;
        },
        [self](const Foundation::ErrorPtr& error, const TambletAdRedirector::Events&) {
            self->buttonError(error, self->m_onFailureHandler);
            self->m_store = nullptr;
        },
        m_model->openInside, m_model->appOrSite, m_model->followRedirect);
}

// The busy look.

void TambletButton::clickedUi()
{
    setEnabled(false);
    spinner()->startAnimating();
}

void TambletButton::unClickedUi()
{
    setEnabled(true);
    spinner()->stopAnimating();
}

const std::shared_ptr<UIKit::ActivityIndicatorView>& TambletButton::spinner()
{
    if (m_spinner)
        return m_spinner;
    m_spinner =
        Foundation::Object::create<UIKit::ActivityIndicatorView>(UIKit::ActivityIndicatorViewStyle::Gray);
    m_spinner->setHidesWhenStopped(true);
    m_spinner->stopAnimating();
    double width = frame().size.width;
    double height = frame().size.height;
    double side = std::floor(height * 0.5);
    double margin = std::floor((height - side) * 0.5);
    m_spinner->setFrame({width - margin - side, margin, side, side});
    addSubview(m_spinner);
    return m_spinner;
}
