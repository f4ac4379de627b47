// Every image the system shows by name, drawn by this tool instead of kept as binary files:
// where it goes, its size in points, the caps a caller keeps unstretched, and its drawing.
// The table itself is in Inventory.cpp, in one place, so the whole set can be read at once.
//
// Folders under the output folder:
//   "bundle"          the application bundle's images, found through the main bundle
//   "served/..."      what the ad networks' content hosts serve, under the same paths
//   "sdk/<class>"     pictures an SDK carries inside its program
#pragma once

#include <cairo.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Art {

// The parts of a stretchable image kept at their size; the rest (at least one point each way)
// is stretched. Callers that pass only a left and a top cap stretch the one column and row
// after them, so the image's width is left + 1 + right and its height top + 1 + bottom.
struct Caps {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Draws the image into a context whose unit is the point, on a transparent canvas of
// width x height points.
using Drawing = std::function<void(cairo_t* cr, double width, double height)>;

struct ArtImage {
    std::string name;   // without ".png"; the 2x file adds "@2x"
    std::string folder; // relative to the output folder
    int width = 0;      // points
    int height = 0;
    std::optional<Caps> caps; // only for images their callers stretch
    Drawing draw;
};

inline constexpr const char* BundleFolder = "bundle";

const std::vector<ArtImage>& inventory();

} // namespace Art
