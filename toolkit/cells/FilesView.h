// One tile of the downloaded-files grid: the episode's still (loaded through the image cache
// with a spinner, "EpisodeDefaultThumb" when there is none or it fails), the file's title
// ("<episode>. (RU)"), a button over the whole tile that plays the file, and in edit mode a
// mark button in its place whose selected state says the file is marked for removal. Row
// layouts (FileCell's nibs) make it; the screen hands it its voice-over and itself as delegate.
//
//     tile->setLanguage(language);
//     tile->setDelegate(screen);
//     tile->editModeEnabled(true);
//     tile->languageMarkedForDelete(true);
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Outlet.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/View.h"
#include "toolkit/cells/FilesViewDelegate.h"

#include <memory>

class Language;

class FilesView : public Foundation::Named<FilesView, "FilesView", UIKit::View> {
public:
    static constexpr const char* StandInThumbnail = "EpisodeDefaultThumb";

    using Named::Named;

    Foundation::Outlet<UIKit::Button> editModeButton{this, "editModeButton"};
    Foundation::Outlet<UIKit::Button> selectorButton{this, "selectorButton"};
    std::shared_ptr<FilesViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<FilesViewDelegate> delegate) { m_delegate = std::move(delegate); }
    Foundation::Outlet<UIKit::View> indicatorView{this, "indicatorView"};
    Foundation::Outlet<UIKit::ImageView> thumbnailImageView{this, "thumbnailImageView"};
    const std::shared_ptr<Language>& language() const { return m_language; }
    Foundation::Outlet<UIKit::Label> titleLabel{this, "titleLabel"};

    // Keeps the voice-over, shows its downloadedFileTitle and loads its thumbnail.
    void setLanguage(std::shared_ptr<Language> language);
    // In edit mode the mark button shows and the play button hides; outside it the reverse.
    void editModeEnabled(bool enabled);
    // The mark button's selected state.
    void languageMarkedForDelete(bool marked);

    // The play button: languageSelected with the voice-over.
    void selectorButtonClicked();
    // The mark button: editButtonPressed with the voice-over's backendId.
    void editModeButtonClicked();

    // The class, its outlets and its two actions, for the row layouts.
    static void registerNibBindings();

private:
    std::weak_ptr<FilesViewDelegate> m_delegate;
    std::shared_ptr<Language> m_language;
};
