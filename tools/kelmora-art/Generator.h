// Draws the inventory's images and writes them as PNG files: each at 1x and, drawn again at
// twice the pixels (not scaled up), at 2x.
//
//     std::string error;
//     if (!Art::writeAll(folder, &error))   // "<folder>/bundle/Bage_Icon.png", "...@2x.png", ...
#pragma once

#include "Bitmap.h"
#include "Inventory.h"

#include <string>

namespace Art {

// The image drawn at the scale (1 or 2): its pixel size is its point size times the scale.
Bitmap render(const ArtImage& image, int scale);

// Where the image at the scale goes, relative to the output folder: "<folder>/<name>.png",
// or "<name>@2x.png" at scale 2.
std::string relativePath(const ArtImage& image, int scale);

// Writes every image of the inventory at both scales under the folder (created when
// missing); on failure false with the file at fault in `error`.
bool writeAll(const std::string& folder, std::string* error);

} // namespace Art
