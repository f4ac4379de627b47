#include "toolkit/popups/DownloadAndWatchView.h"

#include "app/Artwork.h"
#include "app/DeviceFamily.h"
#include "app/DownloadModel.h"
#include "app/Episode.h"
#include "app/Language.h"
#include "app/PlayVideoModel.h"
#include "app/Quality.h"
#include "app/UpdateCacheModel.h"
#include "libs/datastack/DataStackContext.h"
#include "libs/datastack/DataStackFinders.h"
#include "libs/datastack/DataStackSaves.h"
#include "libs/datastack/JCFetchRequest.h"
#include "platform/coredata/Predicate.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/runtime/Messages.h"
#include "platform/runtime/Properties.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NibRegistration.h"
#include "toolkit/controls/SGSegmentedControl.h"

#include <algorithm>

namespace {

using Foundation::localizedString;

bool isTablet()
{
    return UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Pad;
}

template <class V> void alphaOf(const Foundation::Outlet<V>& view, double alpha)
{
    if (auto strong = view())
        strong->setAlpha(alpha);
}

template <class V> void setEnabled(const Foundation::Outlet<V>& control, bool enabled)
{
    if (auto strong = control())
        strong->setEnabled(enabled);
}

void setText(const Foundation::Outlet<UIKit::Label>& label, const std::string& text)
{
    if (auto strong = label())
        strong->setText(text);
}

} // namespace

DownloadAndWatchView::DownloadAndWatchView(const Rect& frame) : Named(frame) {}

DownloadAndWatchView::~DownloadAndWatchView() = default;

void DownloadAndWatchView::initWithCoder()
{
    View::initWithCoder();
    auto weak = weakSelf<DownloadAndWatchView>();
    auto& center = Foundation::NotificationCenter::defaultCenter();
    for (const char* name : {kSuccessfulDownloadNotification, kSuccessfulRemoveNotification}) {
        m_observers.push_back(
            center.addObserver(name, {}, [weak](const Foundation::Notification& notification) {
                if (auto view = weak.lock())
                    view->artworkStatusChanged(notification);
            }));
    }
}

std::shared_ptr<Language> DownloadAndWatchView::selectedLanguage() const
{
    if (m_selectedLanguageIndex < 0 || size_t(m_selectedLanguageIndex) >= m_inputLangs.size())
        return nullptr;
    return m_inputLangs[size_t(m_selectedLanguageIndex)];
}

std::shared_ptr<SGSegmentedControl>
DownloadAndWatchView::makePicker(const std::vector<std::string>& titles,
                                 std::optional<std::vector<std::string>> descriptions, bool quality)
{
    auto picker = std::make_shared<SGSegmentedControl>(titles, std::move(descriptions));
    const bool tablet = isTablet();
    const double count = double(titles.size());
    if (quality) {
        picker->setFrame(tablet ? Rect{28, 54, 136 * count, 52} : Rect{10, 52, 100 * count, 41});
        picker->setFont(UIKit::Font::fontWithName("HelveticaNeue-Bold", tablet ? 18 : 14));
        picker->setFontDesc(UIKit::Font::fontWithName("HelveticaNeue-Bold", tablet ? 12 : 10));
    } else {
        picker->setFrame(tablet ? Rect{28, 7, 60 * count, 31} : Rect{10, 10, 60 * count, 31});
        picker->setFont(UIKit::Font::fontWithName("HelveticaNeue-Bold", tablet ? 14 : 12));
    }
    picker->setTintColor(UIKit::Color::colorWithRed(0, 168 / 255.0, 231 / 255.0, 1));
    picker->setSelectedItemColor(UIKit::Color::whiteColor());
    picker->setUnselectedItemColor(UIKit::Color::darkGrayColor());
    picker->setAccessibilityLabel(quality ? "qualitiesSC" : "languagesSC");
    return picker;
}

void DownloadAndWatchView::buildControlsForLanguages(const std::vector<std::shared_ptr<Language>>& languages,
                                                     int languageIndex, int qualityIndex,
                                                     std::weak_ptr<DownloadAndWatchViewDelegate> delegate)
{
    Foundation::checkMainThread();
    m_delegate = std::move(delegate);
    // The picker shows the named voice-overs only: the index and the list it points into are
    // taken from that same list.
    m_inputLangs.clear();
    m_availableLangs.clear();
    bool anyActive = false;
    for (const auto& language : languages) {
        anyActive = anyActive || language->isActive();
        if (!language->languageName().empty())
            m_inputLangs.push_back(language);
    }
    if (languageIndex == -1) {
        auto downloaded = std::find_if(m_inputLangs.begin(), m_inputLangs.end(),
                                       [](const auto& language) { return language->alreadyDownloaded(); });
        languageIndex = downloaded == m_inputLangs.end() ? 0 : int(downloaded - m_inputLangs.begin());
    }
    m_selectedLanguageIndex = languageIndex;
    m_selectedQualityIndex = qualityIndex;

    if (m_languagesSC)
        m_languagesSC->removeFromSuperview();
    m_languagesSC = nullptr;
    // Without a named voice-over there is nothing to pick, so nothing to download or watch
    // either: the view shows the not-available state, as when none is active.
    if (anyActive && !m_inputLangs.empty()) {
        alphaOf(languageLabel, 1);
        for (const auto& language : m_inputLangs)
            m_availableLangs.push_back(language->translatedLanguage());
        m_languagesSC = makePicker(m_availableLangs, std::nullopt, false);
        m_languagesSC->setSelectedSegmentIndex(m_selectedLanguageIndex);
        m_languagesSC->addTarget(
            weakSelf<DownloadAndWatchView>(),
            Runtime::actionOf<DownloadAndWatchView>(
                [](DownloadAndWatchView& view, auto) { view.languagesControlDidChange(); }),
            UIKit::ControlEventValueChanged);
        addSubview(m_languagesSC);
        buildQualitiesForLanguage();
        configurateActionButtons();
        return;
    }
    for (const auto* button : {&watchButton, &downloadButton, &playButton, &deleteButton})
        alphaOf(*button, 0);
    alphaOf(languageLabel, 0);
    alphaOf(qualityLabel, 0);
    if (m_qualitiesSC)
        m_qualitiesSC->removeFromSuperview();
    m_qualitiesSC = nullptr;
    alphaOf(alredyLabel, 1);
    std::string status = localizedString("Sorry not avaibale now");
    if (m_artworkType == 1 && m_viewedEpisode && !m_viewedEpisode->languagesWasStored())
        status = "Пожалуйста подождите...";
    else if (m_artworkType == 0 && m_viewedMovie &&
             !UpdateCacheModel::movieWasUpdated(Foundation::Value(m_viewedMovie->backendId())))
        status = "";
    setText(alredyLabel, status);
}

void DownloadAndWatchView::buildQualitiesForLanguage()
{
    Foundation::checkMainThread();
    std::vector<std::string> descriptions;
    m_qualitiesForLang.clear();
    if (auto language = selectedLanguage()) {
        for (const auto& quality : language->sortedQualities()) {
            if (quality->qualityName().empty())
                continue;
            m_qualitiesForLang.push_back(quality->qualityName());
            descriptions.push_back(quality->fileSize());
        }
    }
    if (m_qualitiesSC)
        m_qualitiesSC->removeFromSuperview();
    m_qualitiesSC = makePicker(m_qualitiesForLang, descriptions, true);
    m_qualitiesSC->setSelectedSegmentIndex(m_selectedQualityIndex);
    m_qualitiesSC->addTarget(weakSelf<DownloadAndWatchView>(),
                             Runtime::actionOf<DownloadAndWatchView>(
                                 [](DownloadAndWatchView& view, auto) { view.qualitiesControlDidChange(); }),
                             UIKit::ControlEventValueChanged);
    addSubview(m_qualitiesSC);
}

void DownloadAndWatchView::configurateActionButtons()
{
    Foundation::checkMainThread();
    auto language = selectedLanguage();
    if (!language)
        return;
    bool status = true;
    auto showPickers = [&](bool show) {
        alphaOf(watchButton, show ? 1 : 0);
        alphaOf(downloadButton, show ? 1 : 0);
        alphaOf(qualityLabel, show ? 1 : 0);
        if (m_qualitiesSC)
            m_qualitiesSC->setHidden(!show);
    };
    if (language->alreadyDownloaded()) {
        showPickers(false);
        alphaOf(playButton, 1);
        alphaOf(deleteButton, 1);
        setText(alredyLabel, localizedString("Already downloaded."));
        alphaOf(alredyLabel, 1);
    } else if (language->parseError() || m_qualitiesForLang.empty()) {
        // A voice-over without a named quality has no file to offer.
        alphaOf(playButton, 0);
        alphaOf(deleteButton, 0);
        setText(alredyLabel, localizedString("Not available now."));
        alphaOf(alredyLabel, 1);
        showPickers(false);
    } else {
        alphaOf(playButton, 0);
        alphaOf(deleteButton, 0);
        alphaOf(alredyLabel, 0);
        showPickers(true);
        status = false;
    }
    if (auto cell = m_episodeCellDelegate.lock())
        cell->currentLanguageStatus(status);
}

void DownloadAndWatchView::disableControls(bool disable)
{
    Foundation::checkMainThread();
    setEnabled(downloadButton, !disable);
    setEnabled(watchButton, !disable);
    for (const auto& picker : {m_languagesSC, m_qualitiesSC}) {
        if (!picker)
            continue;
        picker->setEnabled(!disable);
        picker->setAlpha(disable ? 0.5 : 1);
    }
}

void DownloadAndWatchView::languagesControlDidChange()
{
    if (!m_languagesSC)
        return;
    m_selectedLanguageIndex = m_languagesSC->selectedSegmentIndex();
    m_selectedQualityIndex = 0;
    buildQualitiesForLanguage();
    configurateActionButtons();
    if (auto delegate = m_delegate.lock())
        delegate->updateLanguageSelection(m_selectedLanguageIndex, m_cellIndex);
}

void DownloadAndWatchView::qualitiesControlDidChange()
{
    if (!m_qualitiesSC)
        return;
    m_selectedQualityIndex = m_qualitiesSC->selectedSegmentIndex();
    if (auto delegate = m_delegate.lock())
        delegate->updateQualitySelection(m_selectedQualityIndex, m_cellIndex);
}

std::string DownloadAndWatchView::getDirectURLForCurrentState() const
{
    auto language = selectedLanguage();
    if (!language)
        return {};
    auto qualities = language->sortedQualities();
    if (m_selectedQualityIndex < 0 || size_t(m_selectedQualityIndex) >= qualities.size())
        return {};
    return qualities[size_t(m_selectedQualityIndex)]->directURL();
}

void DownloadAndWatchView::downloadButtonClicked()
{
    Foundation::checkMainThread();
    const std::string address = getDirectURLForCurrentState();
    if (address.empty()) {
        DeviceFamily::current()->showAlertWithMessage(localizedString("File missed"),
                                                      localizedString("Cancel"));
        return;
    }
    auto language = selectedLanguage();
    auto quality = language->sortedQualities()[size_t(m_selectedQualityIndex)];
    const auto bytes = int64_t(quality->fileBytes());
    if (m_artworkType != 0) {
        if (!m_viewedEpisode)
            return;
        auto show =
            JCFetchRequest<Artwork>::fetchOneObjectWithPredicate(CoreData::Predicate::predicateWithFormat(
                "(type == %d) AND (backendId == %d)", m_artworkType, m_viewedEpisode->parentId()));
        if (!show)
            return;
        const std::string title =
            Foundation::format("%@. %@ %@. %@ %@. (%@)", show->title(), localizedString("Season"),
                               m_viewedEpisode->seasonNumber(), localizedString("Episode"),
                               m_viewedEpisode->episodeNumber(), language->translatedLanguage());
        if (DownloadModel::sharedModel()->addFileToQueue(m_artworkType, language->backendId(), address, title,
                                                         show->poster(), bytes)) {
            if (auto delegate = m_delegate.lock())
                delegate->downloadDidStarted();
        }
        return;
    }
    auto movie = language->artwork();
    const std::string title = Foundation::format("%@. (%@)", movie ? movie->title() : std::string(),
                                                 language->translatedLanguage());
    DownloadModel::sharedModel()->addFileToQueue(m_artworkType, language->backendId(), address, title,
                                                 m_viewedMovie ? m_viewedMovie->poster() : std::string(),
                                                 bytes);
}

void DownloadAndWatchView::watchButtonClicked()
{
    const std::string address = getDirectURLForCurrentState();
    if (address.empty()) {
        DeviceFamily::current()->showAlertWithMessage(localizedString("File missed"),
                                                      localizedString("Cancel"));
        return;
    }
    watchMovie(address, true);
}

void DownloadAndWatchView::playButtonClicked()
{
    if (auto language = selectedLanguage())
        watchMovie(DownloadModel::downloadedFilePath(m_artworkType, language->backendId()), false);
}

void DownloadAndWatchView::watchMovie(const std::string& pathOrAddress, bool streamMode)
{
    Foundation::checkMainThread();
    if (!m_player)
        m_player = std::make_shared<PlayVideoModel>();
    m_player->setArtworkType(m_artworkType);
    m_player->setViewedEpisode(m_viewedEpisode);
    m_player->setViewedMovie(m_viewedMovie);
    m_player->watchMovie(pathOrAddress, streamMode);
}

void DownloadAndWatchView::deleteButtonClicked()
{
    auto alert = std::make_shared<UIKit::AlertView>(
        localizedString("Келмора"), localizedString("Are you sure?"),
        std::dynamic_pointer_cast<UIKit::AlertViewDelegate>(self<DownloadAndWatchView>()),
        localizedString("No"), std::vector<std::string>{localizedString("Yes")});
    alert->show();
}

void DownloadAndWatchView::alertViewClickedButtonAtIndex(UIKit::AlertView&, int buttonIndex)
{
    auto language = selectedLanguage();
    if (buttonIndex == 0 || !language)
        return;
    auto& center = Foundation::NotificationCenter::defaultCenter();
    if (m_artworkType == 1 && m_viewedEpisode)
        center.post(kSuccessfulEpisodeRemoveNotification,
                    Foundation::Value(DownloadModel::episodeInfo(*m_viewedEpisode)));
    DownloadModel::removeDownloadedLanguage(*language, DownloadModel::artworkOfLanguage(*language));
    DataStackSaves::DS_saveToPersistentStoreAndWait(DataStackContext::DS_defaultContext());
    center.post(kSuccessfulRemoveNotification,
                Foundation::Value(DownloadModel::downloadKey(m_artworkType, language->backendId())));
}

void DownloadAndWatchView::artworkStatusChanged(const Foundation::Notification& notification)
{
    auto language = selectedLanguage();
    if (!language)
        return;
    const Foundation::Value& key = notification.object;
    if (key["type"].intValue() != m_artworkType || key["id"].intValue() != language->backendId())
        return;
    refreshStatus();
}

void DownloadAndWatchView::refreshStatus()
{
    configurateActionButtons();
    if (auto delegate = m_delegate.lock())
        delegate->refreshFavoriteStatus();
}

void DownloadAndWatchView::registerNibBindings()
{
    using Self = DownloadAndWatchView;
    UIKit::registerNibClass<Self>();
    Runtime::registerAction<Self>("downloadButtonClicked:", &Self::downloadButtonClicked);
    Runtime::registerAction<Self>("watchButtonClicked:", &Self::watchButtonClicked);
    Runtime::registerAction<Self>("playButtonClicked:", &Self::playButtonClicked);
    Runtime::registerAction<Self>("deleteButtonClicked:", &Self::deleteButtonClicked);
}
