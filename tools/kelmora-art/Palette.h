// The one palette of the system's drawn images: a dark-blue interface of deep navy surfaces, a
// brighter blue accent, light silver controls that carry the dark titles the screens set,
// red-orange count badges and a warm gold for the call-to-action button and the favourite star.
// Every drawing takes its colours from here, so the images stay one family.
#pragma once

#include <cstdint>

namespace Art {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
    constexpr Rgba withAlpha(double alpha) const { return {r, g, b, alpha}; }
};

constexpr Rgba hex(uint32_t rgb, double alpha = 1)
{
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

namespace Palette {

// Surfaces, from the darkest backdrop to raised panels.
inline constexpr Rgba navyDeep = hex(0x050A14);
inline constexpr Rgba navy = hex(0x0F1C35);
inline constexpr Rgba navyRaised = hex(0x1E3157);
inline constexpr Rgba navyEdge = hex(0x2B4A80);
// Popover bodies: their arrows take the colour of the edge they stand on, so the two meet
// without a seam.
inline constexpr Rgba popoverTop = hex(0x22385F);
inline constexpr Rgba popoverMiddle = hex(0x1B2E4F);
inline constexpr Rgba popoverBottom = hex(0x152440);
inline constexpr Rgba popoverEdge = hex(0x3E64A6);
// Placeholders: a neutral dark frame with a muted glyph.
inline constexpr Rgba placeholderTop = hex(0x1A2742);
inline constexpr Rgba placeholderBottom = hex(0x0F1729);
inline constexpr Rgba placeholderEdge = hex(0x2C3D5E);
inline constexpr Rgba placeholderGlyph = hex(0x4A5F86);

// The accent.
inline constexpr Rgba accent = hex(0x3D8BFF);
inline constexpr Rgba accentLight = hex(0x8CBCFF);
inline constexpr Rgba accentDark = hex(0x1F5FD1);

// Light controls (their titles are dark) and light text areas.
inline constexpr Rgba silverTop = hex(0xF6F8FC);
inline constexpr Rgba silverBottom = hex(0xC8D3E4);
inline constexpr Rgba silverEdge = hex(0x7F8FAA);
inline constexpr Rgba ink = hex(0x243657); // glyphs on light controls
inline constexpr Rgba paperTop = hex(0xEEF2F8);
inline constexpr Rgba paperBottom = hex(0xD3DCEA);
inline constexpr Rgba paperEdge = hex(0xA9B7CE);

// Texts and glyphs on dark surfaces.
inline constexpr Rgba white = hex(0xFFFFFF);
inline constexpr Rgba textLight = hex(0xF3F4F4);
inline constexpr Rgba muted = hex(0x959698); // unselected tab glyphs, as their labels
inline constexpr Rgba spinnerGrey = hex(0x7A8699);
inline constexpr Rgba black = hex(0x000000);

// Count badges.
inline constexpr Rgba badgeTop = hex(0xFF7A4D);
inline constexpr Rgba badgeBottom = hex(0xE0401E);

// The call to action and the favourite mark.
inline constexpr Rgba goldTop = hex(0xFFD66B);
inline constexpr Rgba goldBottom = hex(0xEBA827);
inline constexpr Rgba goldEdge = hex(0xB07A14);

} // namespace Palette

} // namespace Art
