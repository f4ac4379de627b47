#include "toolkit/cells/FileCell.h"

#include "platform/runtime/Properties.h"
#include "platform/uikit/NibRegistration.h"
#include "toolkit/cells/GridRows.h"

std::array<FileCell::Tile, 4> FileCell::tiles() const
{
    return {firstView(), secondView(), thirdView(), fourthView()};
}

void FileCell::setFirstLanguage(const LanguagePtr& first, const LanguagePtr& second, const LanguagePtr& third,
                                const LanguagePtr& fourth, const std::weak_ptr<FilesViewDelegate>& delegate)
{
    const std::array<LanguagePtr, 4> languages{first, second, third, fourth};
    auto views = tiles();
    for (size_t i = 0; i < views.size(); ++i) {
        if (!views[i])
            continue;
        views[i]->setHidden(!languages[i]);
        if (!languages[i])
            continue;
        views[i]->setLanguage(languages[i]);
        views[i]->setDelegate(delegate);
    }
}

void FileCell::editModeEnabled(bool enabled)
{
    for (const Tile& tile : tiles())
        if (tile)
            tile->editModeEnabled(enabled);
}

void FileCell::setFirstViewMarkedAsDeleted(bool first, bool second, bool third, bool fourth)
{
    const std::array<bool, 4> marks{first, second, third, fourth};
    auto views = tiles();
    for (size_t i = 0; i < views.size(); ++i)
        if (views[i])
            views[i]->languageMarkedForDelete(marks[i]);
}

void FileCell::layoutSubviews()
{
    UIKit::TableViewCell::layoutSubviews();
    Toolkit::GridRows::rasterizeAtScreenScale(*this);
}

void FileCell::registerNibBindings()
{
    FilesView::registerNibBindings();
    UIKit::registerNibClass<FileCell>();
}
