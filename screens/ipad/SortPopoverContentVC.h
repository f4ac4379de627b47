// The tablet's list of sort orders in a popover (nib "SortPopoverContentVC", titled with the localised "Sort
// by"): the current choice carries the check mark, and a tap reports the row's text to the
// SortPopoverDelegate. Shown by the tablet catalogue's sort button; made by name as well.
//
//     auto list = std::make_shared<SortPopoverContentVC>(choices, current);
//     list->setDelegate(catalogue); // a SortPopoverDelegate
//
// Main-thread objects.
#pragma once

#include "screens/ipad/PopoverListContentVC.h"
#include "screens/ipad/SortPopoverDelegate.h"

#include <memory>
#include <string>

class SortPopoverContentVC
    : public Foundation::Named<SortPopoverContentVC, "SortPopoverContentVC", PopoverListContentVC> {
public:
    // init: an empty list, for creation by name before initWithContentData.
    SortPopoverContentVC();
    // initWithContentData:andCurrentSelection:.
    SortPopoverContentVC(const Foundation::Array& data, std::string currentSelection);

    const std::vector<std::string>& sortDataSet() const { return dataSet(); }
    std::shared_ptr<SortPopoverDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<SortPopoverDelegate> delegate) { m_delegate = std::move(delegate); }

protected:
    std::optional<std::string> titleText() const override;
    void reportSelection(const std::string& selection) override;

private:
    std::weak_ptr<SortPopoverDelegate> m_delegate;
};
