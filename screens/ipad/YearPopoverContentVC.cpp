#include "screens/ipad/YearPopoverContentVC.h"

YearPopoverContentVC::YearPopoverContentVC() : Named("YearPopoverContentVC") {}

YearPopoverContentVC::YearPopoverContentVC(const Foundation::Array& data, std::string currentSelection)
    : YearPopoverContentVC()
{
    initWithContentData(data, std::move(currentSelection));
}

std::optional<std::string> YearPopoverContentVC::titleText() const
{
    return std::nullopt;
}

void YearPopoverContentVC::reportSelection(const std::string& selection)
{
    if (auto receiver = delegate())
        receiver->didSelectedYearFilter(selection);
}
