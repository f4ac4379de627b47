#include "screens/ipad/FilesViewController_iPad.h"

#include "platform/foundation/Bundle.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "toolkit/categories/UIColorVelk.h"
#include "toolkit/cells/GridRows.h"

void FilesViewController_iPad::viewDidLoad()
{
    CommonTableVC_iPad::viewDidLoad();
    prepareFilesTable();
}

bool FilesViewController_iPad::isPortrait() const
{
    auto tabs = tabsViewController();
    return Toolkit::GridRows::isPortrait(tabs ? tabs->orientation() : orientation());
}

int FilesViewController_iPad::filesPerRow() const
{
    return isPortrait() ? PortraitFiles : LandscapeFiles;
}

std::shared_ptr<FileCell> FilesViewController_iPad::reuseOrLoadFileCell(UIKit::TableView& tableView)
{
    const bool portrait = isPortrait();
    const std::string identifier = portrait ? PortraitIdentifier : LandscapeIdentifier;
    return std::dynamic_pointer_cast<FileCell>(Toolkit::GridRows::reuseOrLoadRowCell(
        tableView, identifier, identifier, self<FilesViewController_iPad>(),
        [this, portrait]() -> std::shared_ptr<UIKit::TableViewCell> {
            auto made = portrait ? fileCell_Portrait() : fileCell_Landscape();
            fileCell_Portrait.reset();
            fileCell_Landscape.reset();
            return made;
        }));
}

std::shared_ptr<UIKit::View> FilesViewController_iPad::viewForHeaderInSection(UIKit::TableView& tableView,
                                                                              int section)
{
    const double width = tableView.frame().size.width;
    auto header = std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 0, width, HeaderHeight});
    header->setBackgroundColor(UIKit::Color::clearColor());
    auto image = UIKit::Image::imageNamed("FilesHeader_iPad");
    auto band =
        std::make_shared<UIKit::ImageView>(image ? image->stretchableImageWithLeftCapWidth(1, 0) : nullptr);
    band->setFrame(header->bounds());
    header->addSubview(band);
    const double inset = isPortrait() ? PortraitHeaderInset : LandscapeHeaderInset;
    auto label =
        std::make_shared<UIKit::Label>(CoreGraphics::Rect{inset, 0, width - 2 * inset, HeaderHeight});
    label->setFont(UIKit::Font::fontWithName("Helvetica-Bold", 21));
    label->setTextColor(*UIColorVelk::colorWithHexString("404040"));
    label->setBackgroundColor(UIKit::Color::clearColor());
    label->setText(files().sectionName(section));
    header->addSubview(label);
    return header;
}

void FilesViewController_iPad::updateFilesModeAppearance()
{
    if (auto tabs = tabsViewController()) {
        tabs->showDeleteButton(editModeEnabled());
        tabs->showEditButtonWithTitle(editModeEnabled() ? Foundation::localizedString("Done")
                                                        : Foundation::localizedString("Edit"));
    }
    reloadTable();
}
