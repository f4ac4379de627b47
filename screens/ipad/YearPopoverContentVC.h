// The tablet's list of years in a popover (nib "YearPopoverContentVC", without a title):
// the current choice carries the check mark, and a tap reports the row's text to the
// YearPopoverDelegate. Shown by nothing in the application yet; made by name as well.
//
//     auto list = std::make_shared<YearPopoverContentVC>(choices, current);
//     list->setDelegate(catalogue); // a YearPopoverDelegate
//
// Main-thread objects.
#pragma once

#include "screens/ipad/PopoverListContentVC.h"
#include "screens/ipad/YearPopoverDelegate.h"

#include <memory>
#include <string>

class YearPopoverContentVC
    : public Foundation::Named<YearPopoverContentVC, "YearPopoverContentVC", PopoverListContentVC> {
public:
    // init: an empty list, for creation by name before initWithContentData.
    YearPopoverContentVC();
    // initWithContentData:andCurrentSelection:.
    YearPopoverContentVC(const Foundation::Array& data, std::string currentSelection);

    const std::vector<std::string>& yearDataSet() const { return dataSet(); }
    std::shared_ptr<YearPopoverDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<YearPopoverDelegate> delegate) { m_delegate = std::move(delegate); }

protected:
    std::optional<std::string> titleText() const override;
    void reportSelection(const std::string& selection) override;

private:
    std::weak_ptr<YearPopoverDelegate> m_delegate;
};
