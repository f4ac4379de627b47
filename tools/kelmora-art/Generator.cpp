#include "Generator.h"

#include <filesystem>

namespace Art {

Bitmap render(const ArtImage& image, int scale)
{
    Bitmap bitmap(image.width * scale, image.height * scale);
    auto cr = bitmap.context();
    cairo_scale(cr.get(), scale, scale);
    image.draw(cr.get(), image.width, image.height);
    return bitmap;
}

std::string relativePath(const ArtImage& image, int scale)
{
    return image.folder + "/" + image.name + (scale == 2 ? "@2x" : "") + ".png";
}

bool writeAll(const std::string& folder, std::string* error)
{
    for (const ArtImage& image : inventory()) {
        for (int scale : {1, 2}) {
            std::filesystem::path path = std::filesystem::path(folder) / relativePath(image, scale);
            std::error_code ec;
            std::filesystem::create_directories(path.parent_path(), ec);
            if (ec || !render(image, scale).writePng(path.string())) {
                if (error)
                    *error = "cannot write " + path.string() + (ec ? ": " + ec.message() : "");
                return false;
            }
        }
    }
    return true;
}

} // namespace Art
