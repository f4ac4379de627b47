#include "platform/webkit/detail/LayoutFonts.h"

#include "platform/foundation/String.h"
#include "platform/graphics/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

namespace WebKit::detail {

using CoreGraphics::Float;

namespace {

// Browsers place text by whole-pixel ascents and descents: each rounded on its own, so a line of
// 16 px text is 19 px tall, not 18.62. Faces too small for that to keep their shape (an ascent
// under 3 px, or less than 2 px in all) keep their fractions.
std::pair<Float, Float> wholePixelExtent(Float ascent, Float descent)
{
    if (ascent < 3 || ascent + descent < 2)
        return {ascent, descent};
    return {std::round(ascent), std::round(descent)};
}

} // namespace

FontFace::FontFace(CoreGraphics::Font font) : font(std::move(font)), xHeight(this->font.xHeight())
{
    std::tie(ascender, descender) = wholePixelExtent(this->font.ascender(), -this->font.descender());
}

const FontFace& defaultFace()
{
    static const FontFace face(CoreGraphics::Font(CoreGraphics::FontFamily::Sans, false, false, 16));
    return face;
}

namespace {

CoreGraphics::FontFamily readFamily(const std::string& families)
{
    std::string_view rest = families;
    while (!rest.empty()) {
        size_t comma = std::min(rest.find(','), rest.size());
        std::string name = Foundation::asciiLowercase(Foundation::trim(rest.substr(0, comma)));
        rest.remove_prefix(std::min(comma + 1, rest.size()));
        if (!name.empty() && (name.front() == '"' || name.front() == '\''))
            name = name.substr(1, name.size() >= 2 ? name.size() - 2 : 0);
        if (name == "monospace" || name.find("courier") != std::string::npos ||
            name.find("mono") != std::string::npos)
            return CoreGraphics::FontFamily::Monospace;
        if (name == "serif" || name.find("times") != std::string::npos || name == "georgia")
            return CoreGraphics::FontFamily::Serif;
        if (name == "sans-serif" || name.find("helvetica") != std::string::npos ||
            name.find("arial") != std::string::npos)
            return CoreGraphics::FontFamily::Sans;
    }
    return CoreGraphics::FontFamily::Sans;
}

} // namespace

// Remembered for the few lists read last: most elements inherit their family list, and a page
// alternates between a few (its body's, a form control's, the initial one of a table's parts).
CoreGraphics::FontFamily familyOf(const std::string& families)
{
    constexpr size_t kRemembered = 4;
    thread_local std::vector<std::pair<std::string, CoreGraphics::FontFamily>> recent;
    for (const auto& [list, family] : recent)
        if (list == families)
            return family;
    if (recent.size() == kRemembered)
        recent.pop_back();
    recent.emplace(recent.begin(), families, readFamily(families));
    return recent.front().second;
}

FontCache& FontCache::forLayout()
{
    thread_local FontCache cache;
    if (cache.m_faces.size() > 256 || cache.m_widths.size() > 16384) {
        cache.m_widths.clear(); // its keys name faces by address
        cache.m_spaceFace = nullptr;
        cache.m_faces.clear();
    }
    return cache;
}

const FontFace& FontCache::face(CoreGraphics::FontFamily family, bool bold, bool italic, Float size)
{
    uint64_t key = uint64_t(family) | uint64_t(bold) << 2 | uint64_t(italic) << 3 |
                   uint64_t(std::llround(std::clamp<Float>(size, 0, 1e6) * 64)) << 4;
    auto& slot = m_faces[key];
    if (!slot)
        slot = std::make_unique<FontFace>(CoreGraphics::Font(family, bold, italic, size));
    return *slot;
}

Float FontCache::width(std::string_view word, const FontFace& face)
{
    // The key (the face, which the cache keeps, then the word) is made in one buffer kept with
    // the cache: a width looked up again (most words of a long page) allocates nothing.
    const FontFace* key = &face;
    m_key.assign(reinterpret_cast<const char*>(&key), sizeof key);
    m_key += word;
    auto it = m_widths.find(m_key);
    if (it != m_widths.end())
        return it->second;
    Float width = CoreGraphics::TextLayout::measure(word, face.font, {}).width;
    m_widths.emplace(m_key, width);
    return width;
}

} // namespace WebKit::detail
