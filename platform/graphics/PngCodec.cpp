// PNG through libpng's row reader and row writer. Its failures (bad signature, corrupt or
// truncated data, CRC errors, limits) end in a long jump back into the call, so everything a
// call owns is made before its jump point and nothing with a destructor is created after it.
// Reading goes row by row into a buffer that grows with the rows (through RowScaler, which
// averages them down when a smaller size is asked), so the pixels cost memory only as the
// compressed data actually makes them.
#include "platform/graphics/EncodedImage.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/detail/ImageCodecs.h"
#include "platform/graphics/detail/RowScaler.h"

#include <algorithm>

#include <cstring>
#include <memory>

#include <png.h>

namespace CoreGraphics::detail {

bool acceptableDimensions(uint64_t width, uint64_t height)
{
    return width > 0 && height > 0 && width <= 32767 && height <= 32767 &&
           width * height <= (uint64_t(1) << 26);
}

bool decodableDimensions(const ImageHeader& header, DecodeSize size)
{
    const uint64_t width = uint64_t(std::max(header.width, 0)), height = uint64_t(std::max(header.height, 0));
    if (!acceptableDimensions(width, height))
        return false;
    const uint64_t madeWidth = size.width > 0 ? std::min<uint64_t>(uint64_t(size.width), width) : width;
    const uint64_t madeHeight = size.height > 0 ? std::min<uint64_t>(uint64_t(size.height), height) : height;
    const uint64_t made = madeWidth * madeHeight;
    if (made > uint64_t(Image::MaximumDecodedPixels))
        return false;
    const bool whole = header.wholeAtOnce || made == width * height;
    return width * height <= uint64_t(whole ? Image::MaximumDecodedPixels : EncodedImage::MaximumPixels);
}

namespace {

// Ancillary chunks whose contents are compressed or large and that a picture never needs:
// they are skipped unread, so none of them can inflate into memory either.
constexpr png_byte kSkippedChunks[] = {'i', 'C', 'C', 'P', 0, 'z', 'T', 'X', 't', 0, 'i', 'T', 'X', 't', 0,
                                       't', 'E', 'X', 't', 0, 's', 'P', 'L', 'T', 0, 'e', 'X', 'I', 'f', 0};
// What libpng may allocate for one chunk: the skipped ones aside, no chunk a picture reads
// (palette, transparency) comes near it.
constexpr png_alloc_size_t kMaximumChunkBytes = 1 << 20;

[[noreturn]] void failPNG(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

struct Source {
    const uint8_t* bytes;
    size_t length;
    size_t offset = 0;
};

void readBytes(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (length > source->length - source->offset)
        png_error(png, "truncated");
    std::memcpy(out, source->bytes + source->offset, length);
    source->offset += length;
}

struct Reading {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Source source{nullptr, 0};
    DecodedPixels out;
    std::vector<uint32_t> row;   // the row being read
    std::vector<uint32_t> whole; // an interlaced picture, while its passes fill it in
    std::optional<RowScaler> scaler;
    ~Reading() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Sets up a read of `bytes` up to the pixels: the header read, what a picture never needs skipped.
// False when the bytes are no PNG. Only before the jump point of `r` is set.
bool startReading(Reading& r, const uint8_t* bytes, size_t length)
{
    if (length < 8 || png_sig_cmp(bytes, 0, 8) != 0)
        return false;
    r.source = Source{bytes, length};
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failPNG, ignoreWarning);
    r.info = r.png ? png_create_info_struct(r.png) : nullptr;
    return r.info != nullptr;
}

// Reads the header (long jumps on failure).
ImageHeader readHeader(Reading& r)
{
    png_set_read_fn(r.png, &r.source, readBytes);
    png_set_user_limits(r.png, 32767, 32767);
    png_set_chunk_malloc_max(r.png, kMaximumChunkBytes);
    png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks,
                                int(sizeof kSkippedChunks / 5));
    png_read_info(r.png, r.info);
    ImageHeader header;
    header.width = int(png_get_image_width(r.png, r.info));
    header.height = int(png_get_image_height(r.png, r.info));
    header.hasAlpha = (png_get_color_type(r.png, r.info) & PNG_COLOR_MASK_ALPHA) != 0 ||
                      png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
    header.wholeAtOnce = png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE;
    return header;
}

} // namespace

std::optional<ImageHeader> readPNGHeader(const uint8_t* bytes, size_t length)
{
    auto r = std::make_unique<Reading>();
    if (!startReading(*r, bytes, length))
        return std::nullopt;
    if (setjmp(png_jmpbuf(r->png)))
        return std::nullopt;
    return readHeader(*r);
}

std::optional<DecodedPixels> decodePNG(const uint8_t* bytes, size_t length, DecodeSize size)
{
    auto r = std::make_unique<Reading>();
    if (!startReading(*r, bytes, length))
        return std::nullopt;
    if (setjmp(png_jmpbuf(r->png)))
        return std::nullopt;
    png_structp png = r->png;
    png_infop info = r->info;
    const ImageHeader header = readHeader(*r);
    if (!decodableDimensions(header, size))
        return std::nullopt;
    const auto width = png_uint_32(header.width), height = png_uint_32(header.height);

    // Every kind of PNG to 8-bit RGBA.
    const int colorType = png_get_color_type(png, info);
    r->out.hasAlpha = header.hasAlpha;
    png_set_expand(png);
    png_set_scale_16(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    if (!r->out.hasAlpha)
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    double fileGamma = 0;
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, PNG_DEFAULT_sRGB, fileGamma);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        return std::nullopt;

    r->scaler.emplace(header.width, header.height, size.width > 0 ? size.width : header.width,
                      size.height > 0 ? size.height : header.height);
    const size_t rowWords = width;
    if (passes > 1) {
        // An interlaced picture is filled in over several passes across the whole of it.
        r->whole.resize(rowWords * height);
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y)
                png_read_row(png, reinterpret_cast<png_bytep>(r->whole.data() + y * rowWords), nullptr);
        for (png_uint_32 y = 0; y < height; ++y)
            r->scaler->addStraightRow(reinterpret_cast<const uint8_t*>(r->whole.data() + y * rowWords),
                                      r->out.hasAlpha);
        std::vector<uint32_t>().swap(r->whole);
    } else {
        r->row.resize(rowWords);
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, reinterpret_cast<png_bytep>(r->row.data()), nullptr);
            r->scaler->addStraightRow(reinterpret_cast<const uint8_t*>(r->row.data()), r->out.hasAlpha);
        }
    }
    png_read_end(png, nullptr);
    DecodedPixels& out = r->out;
    out.width = std::clamp(size.width > 0 ? size.width : header.width, 1, header.width);
    out.height = std::clamp(size.height > 0 ? size.height : header.height, 1, header.height);
    out.pixels = std::move(r->scaler->pixels());
    return std::move(r->out);
}

namespace {

void appendBytes(png_structp png, png_bytep bytes, png_size_t length)
{
    static_cast<Foundation::Data*>(png_get_io_ptr(png))->append(bytes, length);
}

void flushNothing(png_structp) {}

} // namespace

// Row by row through libpng's own writer: each row is made straight and handed over at once, so
// no second copy of the picture is made and it is compressed only once (the simplified writer
// asks for a whole straight copy and, to learn the size, a second compression).
std::optional<Foundation::Data> encodePNG(const uint32_t* pixels, int width, int height, size_t stride,
                                          bool hasAlpha)
{
    const size_t channels = hasAlpha ? 4 : 3;
    std::vector<uint8_t> row(size_t(width) * channels);
    Foundation::Data data;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, failPNG, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return std::nullopt;
    }
    // Nothing below owns anything that a long jump would skip the release of.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::nullopt;
    }
    png_set_write_fn(png, &data, appendBytes, flushNothing);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 hasAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const uint32_t* in = pixels + size_t(y) * stride;
        uint8_t* out = row.data();
        if (hasAlpha) {
            for (int x = 0; x < width; ++x, out += 4)
                straightRGBA(in[x], out);
        } else {
            // Opaque pixels are their own straight colour.
            for (int x = 0; x < width; ++x, out += 3) {
                out[0] = uint8_t(in[x] >> 16);
                out[1] = uint8_t(in[x] >> 8);
                out[2] = uint8_t(in[x]);
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return data;
}

} // namespace CoreGraphics::detail
