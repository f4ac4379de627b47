#include "screens/iphone/FilesViewController_iPhone.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "toolkit/categories/UIColorVelk.h"
#include "toolkit/categories/UIViewControllerAppearance.h"
#include "toolkit/cells/GridRows.h"

FilesViewController_iPhone::FilesViewController_iPhone() : Named(Style::Plain) {}

void FilesViewController_iPhone::viewDidLoad()
{
    CommonTableVC_iPhone::viewDidLoad();
    prepareFilesTable();
}

std::shared_ptr<FileCell> FilesViewController_iPhone::reuseOrLoadFileCell(UIKit::TableView& tableView)
{
    return std::dynamic_pointer_cast<FileCell>(Toolkit::GridRows::reuseOrLoadRowCell(
        tableView, Identifier, Identifier, self<FilesViewController_iPhone>(),
        [this]() -> std::shared_ptr<UIKit::TableViewCell> {
            auto made = fileCell();
            fileCell.reset();
            return made;
        }));
}

std::shared_ptr<UIKit::View> FilesViewController_iPhone::viewForHeaderInSection(UIKit::TableView& tableView,
                                                                                int section)
{
    const double width = tableView.frame().size.width;
    auto header = std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 0, width, HeaderHeight});
    header->setBackgroundColor(*UIColorVelk::colorWithHexString("9b9b9b"));
    auto label = std::make_shared<UIKit::Label>(
        CoreGraphics::Rect{HeaderInset, 0, width - 2 * HeaderInset, HeaderHeight});
    label->setFont(UIKit::Font::fontWithName("Helvetica-Bold", 11));
    label->setTextColor(UIKit::Color::whiteColor());
    label->setBackgroundColor(UIKit::Color::clearColor());
    label->setText(files().sectionName(section));
    header->addSubview(label);
    return header;
}

void FilesViewController_iPhone::updateFilesModeAppearance()
{
    if (auto tabs = tabsViewController()) {
        if (editModeEnabled()) {
            UIViewControllerAppearance::setLeftRoundedBarButtonItemWithTitle(
                tabs, Foundation::localizedString("Delete"));
            UIViewControllerAppearance::setRightBarButtonItemWithTitle(tabs,
                                                                       Foundation::localizedString("Done"));
        } else {
            UIViewControllerAppearance::removeLeftBarButtonItemAnimated(tabs, false);
            UIViewControllerAppearance::setRightBarButtonItemWithTitle(tabs,
                                                                       Foundation::localizedString("Edit"));
        }
    }
    reloadTable();
}
