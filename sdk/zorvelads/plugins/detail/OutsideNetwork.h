// What the network plug-ins share about the outside SDKs they drive: their classes found by
// name (kept once found, looked up again while missing), messages sent by selector, the
// fitting of a parent's size to a network's fixed sizes, and the banner frame centred in the
// parent.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/graphics/Geometry.h"
#include "platform/runtime/Class.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace UIKit {
class View;
}

namespace ZorvelPlugins {

// The class of that name, kept in `cache` once found; the found or not-found line (diagnostic).
std::shared_ptr<const Runtime::Class> lookUpClass(std::string_view name,
                                                  std::shared_ptr<const Runtime::Class>& cache,
                                                  std::string_view notFoundLine);
// One made by the class's factory; nothing without a class.
std::shared_ptr<Foundation::Object> make(const std::shared_ptr<const Runtime::Class>& cls);
// Sends the message when the object answers it; its answer (nothing when not sent).
std::optional<Foundation::Value> send(const std::shared_ptr<Foundation::Object>& object,
                                      std::string_view selector, const Foundation::Array& arguments = {});
bool sendBool(const std::shared_ptr<Foundation::Object>& object, std::string_view selector,
              const Foundation::Array& arguments = {});

// One fixed size of a network: taken when the container is at least that wide and high.
struct SizeRow {
    int minWidth;
    int minHeight;
    CoreGraphics::Size size;
    const char* line; // diagnostic line on a match (none when null)
    int code = 0;     // the network's code of the size
};
struct SizeMatch {
    CoreGraphics::Size size;
    const SizeRow* row; // null when nothing matched or the container had no height
};
// The container truncated to whole numbers; a height of 0 passes through; the first row that
// fits wins; none gives 0 x 0 with the no-match line.
SizeMatch fitSize(CoreGraphics::Size container, std::span<const SizeRow> rows, const char* noMatchLine);
// The ad's size centred on both axes in the parent's size (origin 0, 0); no rounding.
CoreGraphics::Rect centredFrame(CoreGraphics::Size size, const std::shared_ptr<UIKit::View>& parentView);
// The error of the object argument (nothing when it is not one).
Foundation::ErrorPtr errorArgument(const Foundation::Array& arguments, size_t index);

// Flexible left, right, top and bottom margins.
inline constexpr int FlexibleMargins = 45;

} // namespace ZorvelPlugins
