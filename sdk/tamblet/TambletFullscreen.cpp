#include "sdk/tamblet/TambletFullscreen.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/ThreadChecker.h"
#include "sdk/tamblet/TambletFullscreenAdFetcher.h"
#include "sdk/tamblet/TambletLog.h"

TambletFullscreen::TambletFullscreen(std::optional<std::string> fetchURL)
    : m_fetchURL(std::move(fetchURL)), m_analytics(TambletAnalyticsEventGroupFullscreen::eventGroup())
{
    m_analytics->addEvent(TambletAnalyticsEventInit::event());
    TambletLog("Initializing Fullscreen.");
}

std::shared_ptr<TambletFullscreen>
TambletFullscreen::initFullscreenWithFetchURL(std::optional<std::string> fetchURL)
{
    return std::make_shared<TambletFullscreen>(std::move(fetchURL));
}

std::shared_ptr<TambletFullscreen> TambletFullscreen::init()
{
    TambletLog(Foundation::format("You should not call init on %@.", std::string(staticClassName())));
    return nullptr;
}

void TambletFullscreen::loadAd()
{
    if (!isLoaded())
        loadWithSuccessHandler(nullptr, nullptr);
}

void TambletFullscreen::loadWithSuccessHandler(SuccessHandler onSuccess, FailHandler onFail)
{
    loadWithSuccessHandler(std::move(onSuccess), std::move(onFail), nullptr, nullptr);
}

void TambletFullscreen::addEvents(const TambletAdFetcher::Analytics& events)
{
    for (const auto& event : events)
        m_analytics->addEvent(event);
}

void TambletFullscreen::loadWithSuccessHandler(SuccessHandler onSuccess, FailHandler onFail,
                                               ClickHandler onClick, CloseHandler onClose)
{
    Foundation::checkMainThread();
    m_isLoading = true;
    auto fetcher = std::make_shared<TambletFullscreenAdFetcher>();
    m_fetcher = fetcher;
    // The screen's handlers reach the unit weakly: a shown ad keeps its unit through its dismiss
    // block, and a loaded ad that nobody holds any more goes with its unit.
    auto weak = weakSelf<TambletFullscreen>();
    // This unit tells its delegate first and then runs the application's handler, so that
    // showAd's own success handler (which shows the ad) comes after the delegate heard of it.
    auto clickWrapper = [weak, onClick] {
        if (auto self = weak.lock(); self && self->delegate())
            self->delegate()->tambletUserClickedInTheAd();
        if (onClick)
            onClick();
    };
    auto closeWrapper = [weak, onClose] {
        if (auto self = weak.lock(); self && self->delegate())
            self->delegate()->tambletUserClosedTheAd();
        if (onClose)
            onClose();
    };
    auto errorWrapper = [weak, onFail](const Foundation::ErrorPtr& error) {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto delegate = self->delegate())
            delegate->tambletAdDidFailWithError(error);
        if (onFail)
            onFail(self, error);
    };
    const TambletFullscreenAdFetcher* serving = fetcher.get();
    // The fetch keeps the unit alive until it has answered.
    auto self = this->self<TambletFullscreen>();
    fetcher->fetch(
        m_fetchURL,
        [self, serving, onSuccess, clickWrapper, closeWrapper, errorWrapper](
            const std::shared_ptr<TambletAdModel>& model, const TambletAdFetcher::Analytics& events) {
            self->addEvents(events);
            self->m_viewController = TambletFullscreenViewController::initWithModel(model);
            self->m_viewController->setOnClickHandler(clickWrapper);
            self->m_viewController->setOnCloseHandler(closeWrapper);
            self->m_viewController->setOnErrorHandler(errorWrapper);
            if (auto delegate = self->delegate())
                delegate->tambletAdDidReceive();
            if (onSuccess)
                onSuccess(self);
            if (self->m_fetcher.get() == serving)
                self->m_fetcher.reset();
            self->m_isLoading = false;
            if (self->m_shouldShow)
                self->tellControllerToShow();
        },
        [self, serving, onFail](const Foundation::ErrorPtr& error,
                                const TambletAdFetcher::Analytics& events) {
            self->addEvents(events);
            if (auto delegate = self->delegate())
                delegate->tambletAdDidFailWithError(error);
            if (onFail)
                onFail(self, error);
            if (self->m_fetcher.get() == serving)
                self->m_fetcher.reset();
            self->m_isLoading = false;
        });
}

void TambletFullscreen::showAd()
{
    Foundation::checkMainThread();
    if (m_isLoading) {
        m_shouldShow = true;
        return;
    }
    if (isLoaded()) {
        tellControllerToShow();
        return;
    }
    loadWithSuccessHandler(
        [](const std::shared_ptr<TambletFullscreen>& fullscreen) { fullscreen->tellControllerToShow(); },
        [](const std::shared_ptr<TambletFullscreen>&, const Foundation::ErrorPtr& error) {
            TambletLog(Foundation::format("Failed with errro: %@", Foundation::Value(error->userInfo())));
        });
}

void TambletFullscreen::hideAd()
{
    Foundation::checkMainThread();
    if (m_viewController)
        m_viewController->hide();
    else
        m_shouldShow = false;
}

void TambletFullscreen::tellControllerToShow()
{
    Foundation::checkMainThread();
    if (!m_viewController)
        return;
    m_viewController->setOrientations(m_supportedInterfaceOrientations);
    // The shown screen keeps its unit until it hands its events over at dismissal. A web ad's
    // screen is let go then, with its page, which its dismissal ended: the next showAd loads anew.
    bool shown = m_viewController->showWithDismissBlock(
        [self = self<TambletFullscreen>(),
         screen = std::weak_ptr<TambletFullscreenViewController>(m_viewController)](
            const TambletFullscreenViewController::Events& events) {
            self->addEvents(events);
            if (auto dismissed = screen.lock();
                dismissed && dismissed == self->m_viewController && dismissed->model()->webview)
                self->m_viewController.reset();
        });
    // Only a screen that showed is displayed: another full-screen ad may hold the screen.
    if (shown) {
        if (auto delegate = this->delegate())
            delegate->tambletAdDisplayed();
    }
    m_shouldShow = false;
}
