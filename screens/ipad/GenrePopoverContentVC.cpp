#include "screens/ipad/GenrePopoverContentVC.h"

GenrePopoverContentVC::GenrePopoverContentVC() : Named("GenrePopoverContentVC") {}

GenrePopoverContentVC::GenrePopoverContentVC(const Foundation::Array& data, std::string currentSelection)
    : GenrePopoverContentVC()
{
    initWithContentData(data, std::move(currentSelection));
}

std::optional<std::string> GenrePopoverContentVC::titleKey() const
{
    return std::string("Genre");
}

void GenrePopoverContentVC::reportSelection(const std::string& selection)
{
    if (auto receiver = delegate())
        receiver->didSelectedGenreFilter(selection);
}
