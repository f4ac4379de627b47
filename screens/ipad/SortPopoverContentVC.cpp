#include "screens/ipad/SortPopoverContentVC.h"
#include "platform/foundation/Bundle.h"

SortPopoverContentVC::SortPopoverContentVC() : Named("SortPopoverContentVC") {}

SortPopoverContentVC::SortPopoverContentVC(const Foundation::Array& data, std::string currentSelection)
    : SortPopoverContentVC()
{
    initWithContentData(data, std::move(currentSelection));
}

std::optional<std::string> SortPopoverContentVC::titleText() const
{
    return Foundation::Bundle::mainBundle()->localizedString("Sort by", "", "");
}

void SortPopoverContentVC::reportSelection(const std::string& selection)
{
    if (auto receiver = delegate())
        receiver->didSelectedSortFilter(selection);
}
