#include "toolkit/cells/FilesView.h"

#include "app/Language.h"
#include "platform/runtime/Messages.h"
#include "platform/runtime/Properties.h"
#include "platform/uikit/NibRegistration.h"
#include "toolkit/cells/detail/TilePicture.h"

void FilesView::setLanguage(std::shared_ptr<Language> language)
{
    m_language = std::move(language);
    if (!m_language)
        return;
    if (auto title = titleLabel())
        title->setText(m_language->downloadedFileTitle());
    Toolkit::detail::loadTilePicture(thumbnailImageView(), indicatorView(),
                                     m_language->downloadedFileThumbnail().value_or(""), StandInThumbnail);
}

void FilesView::editModeEnabled(bool enabled)
{
    if (auto button = editModeButton())
        button->setHidden(!enabled);
    if (auto button = selectorButton())
        button->setHidden(enabled);
}

void FilesView::languageMarkedForDelete(bool marked)
{
    if (auto button = editModeButton())
        button->setSelected(marked);
}

void FilesView::selectorButtonClicked()
{
    if (auto delegate = this->delegate())
        delegate->languageSelected(m_language);
}

void FilesView::editModeButtonClicked()
{
    if (auto delegate = this->delegate(); delegate && m_language)
        delegate->editButtonPressed(m_language->backendId());
}

void FilesView::registerNibBindings()
{
    UIKit::registerNibClass<FilesView>();
    Runtime::registerAction<FilesView>("selectorButtonClicked:", &FilesView::selectorButtonClicked);
    Runtime::registerAction<FilesView>("editModeButtonClicked:", &FilesView::editModeButtonClicked);
}
