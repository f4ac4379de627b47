#include "screens/ipad/GenrePopoverContentVC.h"
#include "platform/foundation/Bundle.h"

GenrePopoverContentVC::GenrePopoverContentVC() : Named("GenrePopoverContentVC") {}

GenrePopoverContentVC::GenrePopoverContentVC(const Foundation::Array& data, std::string currentSelection)
    : GenrePopoverContentVC()
{
    initWithContentData(data, std::move(currentSelection));
}

std::optional<std::string> GenrePopoverContentVC::titleText() const
{
    return Foundation::Bundle::mainBundle()->localizedString("Genre", "", "");
}

void GenrePopoverContentVC::reportSelection(const std::string& selection)
{
    if (auto receiver = delegate())
        receiver->didSelectedGenreFilter(selection);
}
