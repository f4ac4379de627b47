// A font of the pinned font set: a family (sans, serif or monospaced DejaVu), bold or not,
// oblique or not, at a size in points, with its metrics in points. The interface's font names
// are mapped onto these by UIKit::Font; text layouts take them.
//
// Fonts are values; fonts equal in all four parts share one description and one set of metrics,
// worked out on first use.
#pragma once

#include "platform/graphics/Geometry.h"

#include <memory>
#include <string_view>

struct _PangoFontDescription;

namespace CoreGraphics {

enum class FontFamily { Sans, Serif, Monospace };

class Font {
public:
    // Sizes that are not positive numbers become 12 points.
    Font(FontFamily family, bool bold, bool italic, Float pointSize);

    FontFamily family() const;
    bool isBold() const;
    bool isItalic() const;
    Float pointSize() const;
    Font withSize(Float pointSize) const { return Font(family(), isBold(), isItalic(), pointSize); }
    // The family of the font files: "DejaVu Sans".
    std::string_view fileFamilyName() const;

    // Above the baseline (positive) and below it (negative), in points.
    Float ascender() const;
    Float descender() const;
    // The distance between baselines of consecutive lines: ascender - descender.
    Float lineHeight() const;
    Float capHeight() const;
    Float xHeight() const;
    // The em square's parts above and below the baseline (both positive), from the face's
    // typographic ascender and descender: where a canvas's "top" and "bottom" baselines lie.
    Float emAscent() const;
    Float emDescent() const;

    const _PangoFontDescription* description() const;

    friend bool operator==(const Font& a, const Font& b);

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

} // namespace CoreGraphics
