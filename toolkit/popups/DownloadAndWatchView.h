// The control block of the episode popup: for an episode's voice-overs it shows a language
// picker and, for the chosen language, a quality picker with each file's size, and four
// actions: queue the chosen file for download, watch it as a stream, play the downloaded file
// and delete it. A status label says why nothing can be done. Playback goes through the same
// player helper as the downloaded-files screens (PlayVideoModel), so positions are saved by
// one rule.
//
// The language picker has a segment for every voice-over with a name, and the selected
// language index counts in that same list (`inputLangs`), so a nameless voice-over can never
// shift a selection onto another one's file.
//
//     view->buildControlsForLanguages(episode->activeLanguages(), -1, 0, popup);
//
// Comes from the popup's nib; main-thread objects.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Outlet.h"
#include "platform/uikit/AlertViewDelegate.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/View.h"
#include "toolkit/popups/DownloadAndWatchViewDelegate.h"

#include <memory>
#include <string>
#include <vector>

class Artwork;
class Episode;
class Language;
class PlayVideoModel;
class SGSegmentedControl;

class DownloadAndWatchView
    : public Foundation::Named<DownloadAndWatchView, "DownloadAndWatchView", UIKit::View>,
      public UIKit::AlertViewDelegate {
public:
    DownloadAndWatchView() = default;
    explicit DownloadAndWatchView(const Rect& frame);
    ~DownloadAndWatchView() override;

    // Observes the download and removal announcements.
    void initWithCoder() override;

    // (Re)builds the pickers and the buttons. A language index of -1 picks the first
    // downloaded voice-over, else the first.
    void buildControlsForLanguages(const std::vector<std::shared_ptr<Language>>& languages, int languageIndex,
                                   int qualityIndex, std::weak_ptr<DownloadAndWatchViewDelegate> delegate);
    void disableControls(bool disable);
    void configurateActionButtons();
    void buildQualitiesForLanguage();
    // The address of the chosen file; empty when the indexes name none.
    std::string getDirectURLForCurrentState() const;
    void refreshStatus();
    void artworkStatusChanged(const Foundation::Notification& notification);

    void languagesControlDidChange();
    void qualitiesControlDidChange();
    void downloadButtonClicked();
    void watchButtonClicked();
    void playButtonClicked();
    void deleteButtonClicked();
    void alertViewClickedButtonAtIndex(UIKit::AlertView& alertView, int buttonIndex) override;
    void watchMovie(const std::string& pathOrAddress, bool streamMode);

    // The voice-overs the pickers show, in order: those with a name.
    const std::vector<std::shared_ptr<Language>>& inputLangs() const { return m_inputLangs; }
    const std::vector<std::string>& availableLangs() const { return m_availableLangs; }
    int selectedLanguageIndex() const { return m_selectedLanguageIndex; }
    int selectedQualityIndex() const { return m_selectedQualityIndex; }
    std::shared_ptr<SGSegmentedControl> languagesSC() const { return m_languagesSC; }
    std::shared_ptr<SGSegmentedControl> qualitiesSC() const { return m_qualitiesSC; }

    int artworkType() const { return m_artworkType; }
    void setArtworkType(int type) { m_artworkType = type; }
    int cellIndex() const { return m_cellIndex; }
    void setCellIndex(int index) { m_cellIndex = index; }
    std::shared_ptr<Episode> viewedEpisode() const { return m_viewedEpisode; }
    void setViewedEpisode(std::shared_ptr<Episode> episode) { m_viewedEpisode = std::move(episode); }
    std::shared_ptr<Artwork> viewedMovie() const { return m_viewedMovie; }
    void setViewedMovie(std::shared_ptr<Artwork> movie) { m_viewedMovie = std::move(movie); }
    void setEpisodeCellDelegate(std::weak_ptr<DownloadAndWatchViewDelegate> d) { m_episodeCellDelegate = d; }
    // The player helper of the last playback.
    std::shared_ptr<PlayVideoModel> player() const { return m_player; }

    // Outlets.
    Foundation::Outlet<UIKit::Label> languageLabel{this, "languageLabel"};
    Foundation::Outlet<UIKit::Label> qualityLabel{this, "qualityLabel"};
    Foundation::Outlet<UIKit::Label> alredyLabel{this, "alredyLabel"};
    Foundation::Outlet<UIKit::Button> downloadButton{this, "downloadButton"};
    Foundation::Outlet<UIKit::Button> watchButton{this, "watchButton"};
    Foundation::Outlet<UIKit::Button> playButton{this, "playButton"};
    Foundation::Outlet<UIKit::Button> deleteButton{this, "deleteButton"};

    static void registerNibBindings();

private:
    std::shared_ptr<Language> selectedLanguage() const;
    std::shared_ptr<SGSegmentedControl> makePicker(const std::vector<std::string>& titles,
                                                   std::optional<std::vector<std::string>> descriptions,
                                                   bool quality);

    std::vector<std::shared_ptr<Language>> m_inputLangs;
    std::vector<std::string> m_availableLangs;
    std::vector<std::string> m_qualitiesForLang;
    int m_selectedLanguageIndex = 0;
    int m_selectedQualityIndex = 0;
    std::shared_ptr<SGSegmentedControl> m_languagesSC, m_qualitiesSC;
    int m_artworkType = 0;
    int m_cellIndex = 0;
    std::shared_ptr<Episode> m_viewedEpisode;
    std::shared_ptr<Artwork> m_viewedMovie;
    std::shared_ptr<PlayVideoModel> m_player;
    std::weak_ptr<DownloadAndWatchViewDelegate> m_delegate, m_episodeCellDelegate;
    std::vector<Foundation::NotificationCenter::Observer> m_observers;
};
