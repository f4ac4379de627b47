#include "platform/uikit/Image.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/GraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace UIKit {

using CoreGraphics::AffineTransform;
using CoreGraphics::Float;
using CoreGraphics::Point;
using CoreGraphics::Rect;
using CoreGraphics::Size;

namespace {

struct NamedImages {
    std::mutex mutex;
    std::vector<std::string> searchPaths;
    // Keyed by the name and the screen scale it was looked up for.
    std::unordered_map<std::string, std::shared_ptr<Image>> cache;
};

NamedImages& namedImages()
{
    static Foundation::NoDestructor<NamedImages> s_images;
    return *s_images;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Stored pixels (u, v in the unit square, y down) to the shown picture.
AffineTransform orientationTransform(ImageOrientation orientation)
{
    switch (orientation) {
    case ImageOrientation::Up:
        return {1, 0, 0, 1, 0, 0};
    case ImageOrientation::Down:
        return {-1, 0, 0, -1, 1, 1};
    case ImageOrientation::Left:
        return {0, -1, 1, 0, 0, 1};
    case ImageOrientation::Right:
        return {0, 1, -1, 0, 1, 0};
    case ImageOrientation::UpMirrored:
        return {-1, 0, 0, 1, 1, 0};
    case ImageOrientation::DownMirrored:
        return {1, 0, 0, -1, 0, 1};
    case ImageOrientation::LeftMirrored:
        return {0, -1, -1, 0, 1, 1};
    case ImageOrientation::RightMirrored:
        return {0, 1, 1, 0, 0, 0};
    }
    return {};
}

bool sideways(ImageOrientation orientation)
{
    return orientation == ImageOrientation::Left || orientation == ImageOrientation::Right ||
           orientation == ImageOrientation::LeftMirrored || orientation == ImageOrientation::RightMirrored;
}

// Draws `image` upright into `rect` of the y-down space (the platform's drawing puts an
// image's first row on the max-y edge, so the space is flipped about the rectangle).
void drawUpright(CoreGraphics::Context& context, const Rect& rect, const CoreGraphics::Image& image)
{
    context.saveGState();
    context.translateCTM(0, rect.minY() + rect.maxY());
    context.scaleCTM(1, -1);
    context.drawImage(rect, image);
    context.restoreGState();
}

} // namespace

Image::Image(Key, CoreGraphics::Image image, Float scale, ImageOrientation orientation)
    : m_image(std::move(image)), m_scale(scale > 0 && std::isfinite(scale) ? scale : 1),
      m_orientation(orientation)
{
}

std::shared_ptr<Image> Image::imageWithCGImage(const CoreGraphics::Image& image, Float scale,
                                               ImageOrientation orientation)
{
    return std::make_shared<Image>(Key(), image, scale, orientation);
}

std::shared_ptr<Image> Image::imageWithData(const Foundation::Data& data, Float scale)
{
    auto image = CoreGraphics::Image::fromData(data);
    return image ? imageWithCGImage(*image, scale) : nullptr;
}

std::shared_ptr<Image> Image::imageWithContentsOfFile(const std::string& path)
{
    auto data = Foundation::Data::contentsOfFile(path);
    if (!data)
        return nullptr;
    bool doubled = endsWith(std::filesystem::path(path).stem().string(), "@2x");
    return imageWithData(*data, doubled ? 2 : 1);
}

void Image::addSearchPath(const std::string& folder)
{
    NamedImages& images = namedImages();
    std::lock_guard lock(images.mutex);
    if (std::find(images.searchPaths.begin(), images.searchPaths.end(), folder) == images.searchPaths.end())
        images.searchPaths.push_back(folder);
}

std::shared_ptr<Image> Image::imageNamed(std::string_view name)
{
    if (name.empty())
        return nullptr;
    const Float screenScale = System::DeviceProfile::current().scale;
    std::string key = std::string(name) + (screenScale >= 2 ? "@2" : "@1");
    NamedImages& images = namedImages();
    std::unique_lock lock(images.mutex);
    if (auto found = images.cache.find(key); found != images.cache.end())
        return found->second;
    std::vector<std::string> folders = images.searchPaths;
    lock.unlock();

    std::string base(name);
    std::string type = "png";
    for (std::string_view extension : {".png", ".jpg", ".jpeg"}) {
        if (endsWith(base, extension)) {
            type = base.substr(base.size() - extension.size() + 1);
            base.resize(base.size() - extension.size());
            break;
        }
    }
    std::vector<std::string> files{base + "@2x", base};
    if (screenScale < 2)
        std::swap(files[0], files[1]);
    std::shared_ptr<Image> image;
    auto bundle = Foundation::Bundle::mainBundle();
    for (const std::string& file : files) {
        std::optional<std::string> path = bundle->pathForResource(file, type);
        for (size_t i = 0; !path && i < folders.size(); ++i) {
            std::string candidate = folders[i] + "/" + file + "." + type;
            std::error_code ec;
            if (std::filesystem::is_regular_file(candidate, ec))
                path = candidate;
        }
        if (path && (image = imageWithContentsOfFile(*path)))
            break;
    }
    if (!image)
        return nullptr;
    image->m_resourceName = std::string(name);
    lock.lock();
    return images.cache.emplace(key, image).first->second;
}

Size Image::size() const
{
    Size pixels{Float(m_image.width()), Float(m_image.height())};
    if (sideways(m_orientation))
        std::swap(pixels.width, pixels.height);
    return {pixels.width / m_scale, pixels.height / m_scale};
}

std::shared_ptr<Image> Image::copyWithCapInsets(const EdgeInsets& insets) const
{
    auto copy = std::make_shared<Image>(Key(), m_image, m_scale, m_orientation);
    copy->m_capInsets = insets;
    copy->m_resourceName = m_resourceName;
    return copy;
}

std::shared_ptr<Image> Image::stretchableImageWithLeftCapWidth(int leftCapWidth, int topCapHeight) const
{
    Size s = size();
    EdgeInsets insets;
    insets.left = std::max(0, leftCapWidth);
    insets.top = std::max(0, topCapHeight);
    insets.right = insets.left > 0 ? std::max(Float(0), s.width - insets.left - 1) : 0;
    insets.bottom = insets.top > 0 ? std::max(Float(0), s.height - insets.top - 1) : 0;
    return copyWithCapInsets(insets);
}

std::shared_ptr<Image> Image::resizableImageWithCapInsets(const EdgeInsets& capInsets) const
{
    return copyWithCapInsets(capInsets);
}

void Image::drawAtPoint(Point point) const
{
    drawInRect(Rect{point, size()});
}

void Image::drawAtPoint(Point point, CoreGraphics::BlendMode blendMode, Float alpha) const
{
    drawInRect(Rect{point, size()}, blendMode, alpha);
}

void Image::drawInRect(const Rect& rect) const
{
    drawInRect(rect, CoreGraphics::BlendMode::Normal, 1);
}

void Image::drawInRect(const Rect& rect, CoreGraphics::BlendMode blendMode, Float alpha) const
{
    auto context = GraphicsGetCurrentContext();
    Rect r = rect.standardized();
    if (!context || r.isEmpty())
        return;
    context->saveGState();
    context->setBlendMode(blendMode);
    context->setAlpha(alpha);
    if (m_capInsets == EdgeInsets{} || m_orientation != ImageOrientation::Up)
        drawOriented(*context, r);
    else
        drawNineSliced(*context, r);
    context->restoreGState();
}

void Image::drawOriented(CoreGraphics::Context& context, const Rect& rect) const
{
    if (m_orientation == ImageOrientation::Up) {
        drawUpright(context, rect, m_image);
        return;
    }
    context.saveGState();
    context.translateCTM(rect.minX(), rect.minY());
    context.scaleCTM(rect.width(), rect.height());
    context.concatCTM(orientationTransform(m_orientation));
    drawUpright(context, Rect{0, 0, 1, 1}, m_image);
    context.restoreGState();
}

// Three spans along one axis: the caps at their size (shrunk together when they do not fit),
// the middle taking the rest. Source spans in points of the image, destination spans in the
// rectangle.
namespace {

struct Spans {
    Float source[4];
    Float destination[4];
};

Spans spans(Float imageLength, Float startCap, Float endCap, Float origin, Float length)
{
    startCap = std::clamp(startCap, Float(0), imageLength);
    endCap = std::clamp(endCap, Float(0), imageLength - startCap);
    Float shrink = startCap + endCap > length ? length / (startCap + endCap) : 1;
    return {{0, startCap, imageLength - endCap, imageLength},
            {origin, origin + startCap * shrink, origin + length - endCap * shrink, origin + length}};
}

} // namespace

void Image::drawNineSliced(CoreGraphics::Context& context, const Rect& rect) const
{
    Size s = size();
    Spans columns = spans(s.width, m_capInsets.left, m_capInsets.right, rect.minX(), rect.width());
    Spans rows = spans(s.height, m_capInsets.top, m_capInsets.bottom, rect.minY(), rect.height());
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            Rect destination{columns.destination[column], rows.destination[row],
                             columns.destination[column + 1] - columns.destination[column],
                             rows.destination[row + 1] - rows.destination[row]};
            Rect source{columns.source[column] * m_scale, rows.source[row] * m_scale,
                        (columns.source[column + 1] - columns.source[column]) * m_scale,
                        (rows.source[row + 1] - rows.source[row]) * m_scale};
            if (destination.isEmpty() || source.isEmpty())
                continue;
            if (auto piece = m_image.cropped(source))
                drawUpright(context, destination, *piece);
        }
    }
}

std::optional<Foundation::Data> ImagePNGRepresentation(const std::shared_ptr<Image>& image)
{
    return image ? image->CGImage().pngData() : std::nullopt;
}

std::optional<Foundation::Data> ImageJPEGRepresentation(const std::shared_ptr<Image>& image,
                                                        CoreGraphics::Float compressionQuality)
{
    return image ? image->CGImage().jpegData(compressionQuality) : std::nullopt;
}

} // namespace UIKit
