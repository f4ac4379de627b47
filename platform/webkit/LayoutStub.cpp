// Until the flow layout is in, a page lays out to nothing: no element takes room.
#include "platform/webkit/Layout.h"

namespace WebKit {

struct Layout::Tree {};

Layout::Layout(const Document&, CoreGraphics::Float, ImageSource) {}
Layout::~Layout() = default;
Layout::Layout(Layout&&) noexcept = default;
Layout& Layout::operator=(Layout&&) noexcept = default;

std::optional<CoreGraphics::Rect> Layout::frameOf(const Element&) const
{
    return std::nullopt;
}

} // namespace WebKit
