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

#include "platform/foundation/Outlet.h"
#include "platform/uikit/TableViewCell.h"
#include "toolkit/cells/FilesView.h"

#include <array>
#include <memory>

class Language;

class FileCell : public Foundation::Named<FileCell, "FileCell", UIKit::TableViewCell> {
public:
    using Tile = std::shared_ptr<FilesView>;
    using LanguagePtr = std::shared_ptr<Language>;

    using Named::Named;

    Foundation::Outlet<FilesView> thirdView{this, "thirdView"};
    Foundation::Outlet<FilesView> fourthView{this, "fourthView"};
    Foundation::Outlet<FilesView> firstView{this, "firstView"};
    Foundation::Outlet<FilesView> secondView{this, "secondView"};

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
};
