#include "sdk/cadrelle/CdBundledImages.h"

#include "platform/foundation/Data.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Screen.h"

#include <array>

// The build embeds these (sdk/cadrelle/CMakeLists.txt): PNG files as Base64 text.
namespace CdBundledImagesData {
extern const char* const cd_back;
extern const char* const cd_back2x;
extern const char* const cd_forward;
extern const char* const cd_forward2x;
extern const char* const cd_refresh;
extern const char* const cd_refresh2x;
extern const char* const cd_close;
extern const char* const cd_close2x;
extern const char* const cd_x;
extern const char* const cd_x2x;
} // namespace CdBundledImagesData

namespace CdBundledImages {

namespace {

struct Entry {
    std::string_view name;
    const char* normal;
    const char* retina;
};

const std::array<Entry, 5>& entries()
{
    using namespace CdBundledImagesData;
    static const std::array<Entry, 5> table{{{"cd_back", cd_back, cd_back2x},
                                             {"cd_forward", cd_forward, cd_forward2x},
                                             {"cd_refresh", cd_refresh, cd_refresh2x},
                                             {"cd_close", cd_close, cd_close2x},
                                             {"cd_x", cd_x, cd_x2x}}};
    return table;
}

} // namespace

std::shared_ptr<UIKit::Image> imageNamed(std::string_view name)
{
    const bool retina = UIKit::Screen::mainScreen()->scale() >= 2;
    for (const Entry& entry : entries()) {
        if (entry.name != name)
            continue;
        auto data = Foundation::Data::fromBase64(retina ? entry.retina : entry.normal);
        return data ? UIKit::Image::imageWithData(*data, retina ? 2 : 1) : nullptr;
    }
    return nullptr;
}

} // namespace CdBundledImages
