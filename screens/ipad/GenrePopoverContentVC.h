// The tablet's list of genres in a popover (nib "GenrePopoverContentVC", titled with the localised "Genre"):
// the current choice carries the check mark, and a tap reports the row's text to the
// GenrePopoverDelegate. Shown by the tablet catalogue's genre button; made by name as well.
//
//     auto list = std::make_shared<GenrePopoverContentVC>(choices, current);
//     list->setDelegate(catalogue); // a GenrePopoverDelegate
//
// Main-thread objects.
#pragma once

#include "screens/ipad/GenrePopoverDelegate.h"
#include "screens/ipad/PopoverListContentVC.h"

#include <memory>
#include <string>

class GenrePopoverContentVC
    : public Foundation::Named<GenrePopoverContentVC, "GenrePopoverContentVC", PopoverListContentVC> {
public:
    // init: an empty list, for creation by name before initWithContentData.
    GenrePopoverContentVC();
    // initWithContentData:andCurrentSelection:.
    GenrePopoverContentVC(const Foundation::Array& data, std::string currentSelection);

    const std::vector<std::string>& genreDataSet() const { return dataSet(); }
    std::shared_ptr<GenrePopoverDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<GenrePopoverDelegate> delegate) { m_delegate = std::move(delegate); }

protected:
    std::optional<std::string> titleText() const override;
    void reportSelection(const std::string& selection) override;

private:
    std::weak_ptr<GenrePopoverDelegate> m_delegate;
};
