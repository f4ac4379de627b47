// The design the tablet's three filter lists share (genres, sort orders, years): a short list
// of texts in a popover, the current choice marked with a check mark, a tap choosing a row and
// telling the list's delegate. Each list is a subclass that names its nib, its title and the
// callback of its own delegate protocol; the list never dismisses its popover, the delegate
// does.
//
//     auto list = std::make_shared<SortPopoverContentVC>(model->currentSortFilterDataSet(),
//                                                        model->selectedSortFilter());
//     list->setDelegate(catalogue);
//     auto popover = std::make_shared<APPopoverController>(list);
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Outlet.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/TableViewDelegate.h"
#include "platform/uikit/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class PopoverListContentVC
    : public Foundation::Named<PopoverListContentVC, "PopoverListContentVC", UIKit::ViewController>,
      public UIKit::TableViewDataSource,
      public UIKit::TableViewDelegate {
public:
    static constexpr CoreGraphics::Size ContentSize{332, 289};
    static constexpr CoreGraphics::Float RowHeight = 45;
    static constexpr CoreGraphics::Float CornerRadius = 4;
    static constexpr CoreGraphics::Float RowFontSize = 20;

    // Plain initialisation with the class's nib; the data set is empty until
    // initWithContentData gives it.
    explicit PopoverListContentVC(std::string nibName);

    // initWithContentData:andCurrentSelection:: a copy of the texts (entries that are not
    // texts are skipped) and the choice, which the list need not hold.
    void initWithContentData(const Foundation::Array& data, std::string currentSelection);

    const std::vector<std::string>& dataSet() const { return m_dataSet; }
    const std::string& currentSelection() const { return m_currentSelection; }
    void setCurrentSelection(std::string selection) { m_currentSelection = std::move(selection); }
    Foundation::Outlet<UIKit::TableView> contentTableView{this, "contentTableView"};
    Foundation::Outlet<UIKit::Label> titleLabel{this, "titleLabel"};

    // Titles the list, sizes it for the popover, rounds the list's corners and scrolls the
    // current choice's first row into the middle.
    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(UIKit::InterfaceOrientation) const override { return true; }

    int numberOfRowsInSection(UIKit::TableView& tableView, int section) override;
    std::shared_ptr<UIKit::TableViewCell> cellForRowAtIndexPath(UIKit::TableView& tableView,
                                                                const UIKit::IndexPath& indexPath) override;
    std::optional<CoreGraphics::Float> heightForRowAtIndexPath(UIKit::TableView& tableView,
                                                               const UIKit::IndexPath& indexPath) override;
    // Moves the check mark to the row and reports its text, also when it was already chosen.
    void didSelectRowAtIndexPath(UIKit::TableView& tableView, const UIKit::IndexPath& indexPath) override;

protected:
    // The localised title, or none for a list without a title label.
    virtual std::optional<std::string> titleText() const = 0;
    // Hands the choice to the family's delegate, if it has one.
    virtual void reportSelection(const std::string& selection) = 0;

private:
    std::vector<std::string> m_dataSet;
    std::string m_currentSelection;
};
