#include "toolkit/popups/EpisodePopupVC.h"

#include "app/DataModel.h"
#include "app/Episode.h"
#include "app/EpisodeParseOperation.h"
#include "app/ServerModel.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/runtime/Properties.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NibRegistration.h"
#include "platform/uikit/Window.h"
#include "toolkit/ads/AdsView.h"
#include "toolkit/categories/UIViewPSSizes.h"
#include "toolkit/popups/DownloadAndWatchView.h"
#include "toolkit/popups/EpisodePopupPresenter.h"
#include "toolkit/popups/PopupFade.h"
#include "toolkit/popups/UpdateView.h"

namespace {

constexpr const char* PopupTabletNib = "EpisodePopupVC_iPad";
constexpr const char* PopupPhoneNib = "EpisodePopupVC_iPhone";
// What the status label says when the details could not be had and nothing was stored before.
constexpr const char* PopupDetailsFailedText = "Ошибка обновления...";

std::string popupNibName()
{
    // A device that cannot tell its idiom counts as a phone.
    return UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Pad
               ? PopupTabletNib
               : PopupPhoneNib;
}

// The popup that is up (held strongly while it is).
std::shared_ptr<EpisodePopupVC>& popupUp()
{
    static Foundation::NoDestructor<std::shared_ptr<EpisodePopupVC>> s_current;
    return *s_current;
}

// How the episode grids open the popup.
class PopupPresenter : public EpisodePopupPresenter {
public:
    void showForEpisode(const std::shared_ptr<Episode>& episode, std::function<void()> closeHandler) override
    {
        EpisodePopupVC::showForEpisode(episode, std::move(closeHandler));
    }
};

} // namespace

EpisodePopupVC::EpisodePopupVC() : Named(popupNibName()) {}

std::shared_ptr<EpisodePopupVC> EpisodePopupVC::showForEpisode(const std::shared_ptr<Episode>& episode,
                                                               CloseHandler closeHandler)
{
    Foundation::checkMainThread();
    hide();
    auto popup = std::make_shared<EpisodePopupVC>();
    popupUp() = popup;
    auto view = popup->view();
    if (auto host = popupHostView()) {
        host->addSubview(view);
        UIViewPSSizes::setWidth(*view, float(host->bounds().size.width));
        UIViewPSSizes::setHeight(*view, float(host->bounds().size.height));
    }
    popup->setCloseHandler(std::move(closeHandler));
    popup->setViewedEpisode(episode);
    popup->showTitle();
    popup->requestEpisodes();
    popup->showPopup();
    return popup;
}

void EpisodePopupVC::hide()
{
    if (auto popup = popupUp())
        popup->hidePopup(false);
}

std::shared_ptr<EpisodePopupVC> EpisodePopupVC::currentPopup()
{
    return popupUp();
}

std::shared_ptr<UIKit::View> EpisodePopupVC::popupHostView()
{
    auto window = UIKit::Application::sharedApplication()->keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    return root ? root->view() : nullptr;
}

void EpisodePopupVC::showTitle()
{
    auto label = titleLabel();
    if (!label || !m_viewedEpisode)
        return;
    std::string title = m_viewedEpisode->title();
    if (title.empty())
        title = Foundation::localizedString("Episode");
    label->setText(Foundation::format("%@. %@", Foundation::Value(m_viewedEpisode->episodeNumber()), title));
}

void EpisodePopupVC::showPopup()
{
    PopupFade::fadeIn(view(), fadeDuration);
}

void EpisodePopupVC::requestEpisodes()
{
    Foundation::checkMainThread();
    if (auto overlay = updateView())
        overlay->setHidden(false);
    refreshLanguages();
    if (auto controls = downloadAndWatchView())
        controls->disableControls(true);
    if (!m_viewedEpisode)
        return;

    // The answer is imported whatever became of the popup, so the store keeps up with the
    // server; only the popup's own steps wait for a popup that is still up.
    const Foundation::Value showId(m_viewedEpisode->parentId());
    const Foundation::Value season(m_viewedEpisode->seasonNumber());
    const Foundation::Value number(m_viewedEpisode->episodeNumber());
    std::weak_ptr<EpisodePopupVC> weak = weakSelf<EpisodePopupVC>();
    auto model = DataModel::sharedModel();
    model->server()->requestEpisodeDetailsForTVShow(
        showId, season, number,
        [weak, model, showId, season, number](const std::optional<Foundation::Dictionary>& answer) {
            if (answer) {
                model->updateEpisodeDetailsWithTVShowId(showId, season, number, *answer, [weak](bool) {
                    auto popup = weak.lock();
                    if (popup && !popup->isClosed())
                        popup->updateEpisodeLanguages();
                });
                return;
            }
            auto popup = weak.lock();
            if (!popup || popup->isClosed())
                return;
            if (auto overlay = popup->updateView())
                overlay->setHidden(true);
            auto controls = popup->downloadAndWatchView();
            if (popup->viewedEpisode() && !popup->viewedEpisode()->activeLanguages().empty()) {
                if (controls)
                    controls->disableControls(false);
                popup->refreshLanguages();
            } else if (auto status = controls ? controls->alredyLabel() : nullptr) {
                status->setText(PopupDetailsFailedText);
            }
        });
}

void EpisodePopupVC::updateEpisodeLanguages()
{
    if (!m_operationQueue)
        return;
    auto operation = std::make_shared<EpisodeParseOperation>(m_viewedEpisode, 0);
    std::weak_ptr<EpisodePopupVC> weak = weakSelf<EpisodePopupVC>();
    operation->setCompletionBlock([weak] {
        Dispatch::Queue::main().async([weak] {
            auto popup = weak.lock();
            if (!popup || popup->isClosed())
                return;
            if (auto overlay = popup->updateView())
                overlay->setHidden(true);
            if (auto controls = popup->downloadAndWatchView())
                controls->disableControls(false);
            popup->refreshLanguages();
        });
    });
    m_operationQueue->addOperation(operation);
}

void EpisodePopupVC::refreshLanguages()
{
    auto controls = downloadAndWatchView();
    if (!m_viewedEpisode || !controls)
        return;
    controls->setArtworkType(1);
    controls->setCellIndex(0);
    controls->setViewedEpisode(m_viewedEpisode);
    controls->buildControlsForLanguages(m_viewedEpisode->activeLanguages(), -1, 0,
                                        weakSelf<EpisodePopupVC>());
}

void EpisodePopupVC::hidePopup(bool animated)
{
    Foundation::checkMainThread();
    // The popup stays alive until the fade is over (it is the current one until then).
    PopupFade::fadeOut(view(), fadeDuration, animated, [keep = self<EpisodePopupVC>()] { keep->close(); });
}

void EpisodePopupVC::close()
{
    if (m_closed)
        return;
    m_closed = true;
    if (m_closeHandler)
        m_closeHandler();
    if (m_operationQueue)
        m_operationQueue->cancelAllOperations();
    if (isViewLoaded())
        view()->removeFromSuperview();
    if (popupUp().get() == this)
        popupUp().reset();
}

void EpisodePopupVC::closeButtonClicked(const std::shared_ptr<Foundation::Object>&)
{
    hidePopup(true);
}

void EpisodePopupVC::downloadDidStarted()
{
    hidePopup(true);
}

void EpisodePopupVC::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (auto slot = adsView())
        slot->initAds();
    m_operationQueue = Foundation::OperationQueue::create("EpisodePopupVC");
}

void EpisodePopupVC::viewDidUnload()
{
    titleLabel.reset();
    downloadAndWatchView.reset();
    updateView.reset();
    adsView.reset();
    mainContainerView.reset();
    vignetteImageView.reset();
    ViewController::viewDidUnload();
}

void EpisodePopupVC::didReceiveMemoryWarning()
{
    ViewController::didReceiveMemoryWarning();
}

bool EpisodePopupVC::shouldAutorotateToInterfaceOrientation(UIKit::InterfaceOrientation) const
{
    return true;
}

bool EpisodePopupVC::shouldAutorotate() const
{
    return true;
}

UIKit::InterfaceOrientationMask EpisodePopupVC::supportedInterfaceOrientations() const
{
    return UIKit::InterfaceOrientationMaskAll;
}

void EpisodePopupVC::registerNibBindings()
{
    UIKit::registerNibClass<AdsView>();
    Runtime::registerClass<EpisodePopupVC>();
    Runtime::registerAction<EpisodePopupVC>("closeButtonClicked:", &EpisodePopupVC::closeButtonClicked);
    EpisodePopupPresenter::setShared(std::make_shared<PopupPresenter>());
}
