// One row of the downloaded-files grid: a table cell holding up to four file tiles (FilesView)
// from a row layout ("FileCellPortrait_Pad" and "FileCellLandscape_Pad" on the tablet with
// three and four tiles, "FileCell_iPhone" with two). Binding a row gives each connected tile its
// voice-over and delegate, or hides it when its slot is empty; the edit mode and the marks go
// to every tile.
//
//     cell->setFirstLanguage(a, b, nullptr, nullptr, screen);
//     cell->editModeEnabled(true);
//     cell->setFirstViewMarkedAsDeleted(true, false, false, false);
//
// An outlet the layout does not connect stays empty and is left alone. Main-thread objects.
#pragma once

#include "platform/uikit/TableViewCell.h"
#include "toolkit/FilesView.h"

#include <array>
#include <memory>

class Language;

class FileCell : public Foundation::Named<FileCell, "FileCell", UIKit::TableViewCell> {
public:
    using Tile = std::shared_ptr<FilesView>;
    using LanguagePtr = std::shared_ptr<Language>;

    using Named::Named;

    Tile thirdView() const { return m_thirdView.lock(); }
    void setThirdView(std::weak_ptr<FilesView> tile) { m_thirdView = std::move(tile); }
    Tile fourthView() const { return m_fourthView.lock(); }
    void setFourthView(std::weak_ptr<FilesView> tile) { m_fourthView = std::move(tile); }
    Tile firstView() const { return m_firstView.lock(); }
    void setFirstView(std::weak_ptr<FilesView> tile) { m_firstView = std::move(tile); }
    Tile secondView() const { return m_secondView.lock(); }
    void setSecondView(std::weak_ptr<FilesView> tile) { m_secondView = std::move(tile); }

    // setFirstLanguage:secondLanguage:thirdLanguage:fourthLanguage:delegate:
    void setFirstLanguage(const LanguagePtr& first, const LanguagePtr& second, const LanguagePtr& third,
                          const LanguagePtr& fourth, const std::weak_ptr<FilesViewDelegate>& delegate);
    void editModeEnabled(bool enabled);
    // setFirstViewMarkedAsDeleted:secondViewMarkedAsDeleted:thirdViewMarkedAsDeleted:fourthViewMarkedAsDeleted:
    void setFirstViewMarkedAsDeleted(bool first, bool second, bool third, bool fourth);

    // Rasterised at the main screen's scale.
    void layoutSubviews() override;

    // The cell's and its tiles' classes, outlets and actions, for the row layouts.
    static void registerNibBindings();

private:
    // In the order they are used: first, second, third, fourth.
    std::array<Tile, 4> tiles() const;

    std::weak_ptr<FilesView> m_thirdView;
    std::weak_ptr<FilesView> m_fourthView;
    std::weak_ptr<FilesView> m_firstView;
    std::weak_ptr<FilesView> m_secondView;
};
