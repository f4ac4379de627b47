// The fonts a page's layout writes with: the pinned families that a style's font-family list
// maps onto, each face (family, weight, slant and size) made once with the metrics the layout
// reads of it, and the widths of the words measured in it. Making a font and measuring a word
// cost far more than a lookup, and most words of a page come again, in its next layout if not
// in this one, so a thread keeps one cache for all its layouts.
//
//     FontCache& fonts = FontCache::forLayout();
//     const FontFace& face = fonts.face(CoreGraphics::FontFamily::Sans, false, false, 16);
//     CoreGraphics::Float width = fonts.width("word", face);
#pragma once

#include "platform/graphics/Font.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace WebKit::detail {

// A font with the metrics the layout reads of it: its ascent and descent in whole pixels, as
// browsers lay text out by them.
struct FontFace {
    explicit FontFace(CoreGraphics::Font font);
    CoreGraphics::Font font;
    CoreGraphics::Float ascender = 0, descender = 0; // the descender below the baseline, positive
    CoreGraphics::Float xHeight;
};

// The face of the initial style: sans, 16 px.
const FontFace& defaultFace();

// The pinned family a font-family list names: the first family of the list that names a kind
// of letters decides; anything else is sans.
CoreGraphics::FontFamily familyOf(const std::string& families);

class FontCache {
public:
    // The thread's cache, emptied when a layout begins with more than a few hundred faces or
    // some ten thousand words kept (a page may ask for any number of sizes and words).
    static FontCache& forLayout();

    const FontFace& face(const CoreGraphics::Font& font)
    {
        return face(font.family(), font.isBold(), font.isItalic(), font.pointSize());
    }
    const FontFace& face(CoreGraphics::FontFamily family, bool bold, bool italic, CoreGraphics::Float size);

    // The width of a word written in the face, measured once.
    CoreGraphics::Float width(std::string_view word, const FontFace& face);
    // The width of a space in the face: what goes between most words, in the face of the words
    // before it.
    CoreGraphics::Float spaceWidth(const FontFace& face)
    {
        if (&face != m_spaceFace) {
            m_spaceWidth = width(" ", face);
            m_spaceFace = &face;
        }
        return m_spaceWidth;
    }

private:
    std::unordered_map<uint64_t, std::unique_ptr<FontFace>> m_faces;
    std::unordered_map<std::string, CoreGraphics::Float> m_widths; // keys name faces by address
    std::string m_key;
    // The face whose space was measured last (named by address, as the widths' keys do).
    const FontFace* m_spaceFace = nullptr;
    CoreGraphics::Float m_spaceWidth = 0;
};

} // namespace WebKit::detail
