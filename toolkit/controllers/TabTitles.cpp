#include "toolkit/controllers/TabTitles.h"

#include "platform/foundation/Bundle.h"

namespace TabTitles {

std::array<std::string, Count> localized()
{
    auto bundle = Foundation::Bundle::mainBundle();
    return {bundle->localizedString("TV shows", "", ""), bundle->localizedString("My library", "", ""),
            bundle->localizedString("News", "", ""), bundle->localizedString("Queue", "", "")};
}

} // namespace TabTitles
