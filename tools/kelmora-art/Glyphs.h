// The small pictograms the images carry (a TV set, a film frame, a star, a magnifier, ...),
// drawn as vector paths in one colour centred on a point at a given size, so the same glyph
// serves a 14-point mark and a 200-point logo.
#pragma once

#include "Palette.h"

#include <cairo.h>

namespace Art {

enum class Glyph {
    TV,          // a television set with its antennas and a play mark on the screen
    Film,        // a film frame with perforations and a play mark
    Star,        // five-pointed, stroked or filled
    Magnifier,   // search
    Funnel,      // filter
    Share,       // an arrow leaving a tray
    Cross,       // close, cancel
    Check,       // done, chosen
    ChevronDown, // opens a list
    Back,        // a triangle pointing left
    Forward,     // a triangle pointing right
    Refresh,     // a circular arrow
    Newspaper,   // news
    Bookmark,    // the user's library
    Download,    // an arrow into a tray: the download queue
    Pause,       // two upright bars
};

struct GlyphStyle {
    Rgba colour;
    bool filled = false;  // fills closed shapes (star) instead of stroking their outline
    double weight = 0.09; // stroke width as a share of the size
};

void drawGlyph(cairo_t* cr, Glyph glyph, double cx, double cy, double size, const GlyphStyle& style);

} // namespace Art
