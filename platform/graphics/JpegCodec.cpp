// JPEG through libjpeg. Its errors arrive as a long jump back to the call, so everything a
// decode owns lives in one heap record made before the jump point (nothing with a destructor
// is created between the jump point and a possible jump). A stream that ends early counts as an
// error, not as the grey-filled picture libjpeg would otherwise make of it. The size in the
// header is checked before libjpeg sets anything up for it, and the pixels grow row by row as
// the scanlines decode. A smaller size is had from libjpeg's own scaling (down to an eighth, at
// the cost of decoding that much less) and the rest from RowScaler.
#include "platform/graphics/detail/ImageCodecs.h"
#include "platform/graphics/detail/RowScaler.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jpeglib.h>

#include <jerror.h>

namespace CoreGraphics::detail {

namespace {

// Progressive streams may hold any number of scans; real pictures need a dozen.
constexpr int kMaximumScans = 1000;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void failJPEG(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void emitMessage(j_common_ptr info, int level)
{
    // Level -1 is a warning about corrupt data; only a premature end makes the picture wrong.
    if (level == -1 && info->err->msg_code == JWRN_JPEG_EOF)
        failJPEG(info);
}

void silent(j_common_ptr) {}

void limitScans(j_common_ptr info)
{
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaximumScans)
        failJPEG(info);
}

void installErrorManager(ErrorManager& errors, jpeg_common_struct& info)
{
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = failJPEG;
    errors.pub.emit_message = emitMessage;
    errors.pub.output_message = silent;
}

struct Decoding {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    jpeg_progress_mgr progress{};
    DecodedPixels out;
    std::vector<uint8_t> row;
    std::vector<uint32_t> words; // the row as pixels
    std::optional<RowScaler> scaler;
};

struct Encoding {
    jpeg_compress_struct info{};
    ErrorManager errors{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> row;
    ~Encoding() { std::free(buffer); }
};

// CMYK as Adobe writes it (inverted) to RGB.
void cmykToPixels(const uint8_t* cmyk, uint32_t* pixels, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, cmyk += 4) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        pixels[x] = premultipliedPixel(uint8_t(c * k / 255), uint8_t(m * k / 255), uint8_t(y * k / 255), 255);
    }
}

} // namespace

namespace {

// Sets up `d` to read `bytes` and reads the header; false when it does not read (the jump point
// is the caller's, set before).
bool readHeader(Decoding& d, const uint8_t* bytes, size_t length)
{
    jpeg_create_decompress(&d.info);
    d.progress.progress_monitor = limitScans;
    d.info.progress = &d.progress;
    jpeg_mem_src(&d.info, bytes, static_cast<unsigned long>(length));
    return jpeg_read_header(&d.info, TRUE) == JPEG_HEADER_OK;
}

ImageHeader headerOf(const jpeg_decompress_struct& info)
{
    ImageHeader header;
    header.width = int(std::min<JDIMENSION>(info.image_width, 1u << 30));
    header.height = int(std::min<JDIMENSION>(info.image_height, 1u << 30));
    header.wholeAtOnce = info.progressive_mode != 0;
    return header;
}

// The smallest of libjpeg's scalings (eighths) that still makes at least `size`.
void chooseScale(jpeg_decompress_struct& info, DecodeSize size)
{
    info.scale_denom = 8;
    for (unsigned eighths = 1; eighths <= 8; ++eighths) {
        info.scale_num = eighths;
        jpeg_calc_output_dimensions(&info);
        if (info.output_width >= JDIMENSION(size.width) && info.output_height >= JDIMENSION(size.height))
            return;
    }
}

} // namespace

std::optional<ImageHeader> readJPEGHeader(const uint8_t* bytes, size_t length)
{
    if (length == 0)
        return std::nullopt;
    auto d = std::make_unique<Decoding>();
    installErrorManager(d->errors, *reinterpret_cast<jpeg_common_struct*>(&d->info));
    if (setjmp(d->errors.jump)) {
        jpeg_destroy_decompress(&d->info);
        return std::nullopt;
    }
    const bool read = readHeader(*d, bytes, length);
    std::optional<ImageHeader> header;
    if (read)
        header = headerOf(d->info);
    jpeg_destroy_decompress(&d->info);
    return header;
}

std::optional<DecodedPixels> decodeJPEG(const uint8_t* bytes, size_t length, DecodeSize size)
{
    if (length == 0)
        return std::nullopt;
    auto d = std::make_unique<Decoding>();
    installErrorManager(d->errors, *reinterpret_cast<jpeg_common_struct*>(&d->info));
    if (setjmp(d->errors.jump)) {
        jpeg_destroy_decompress(&d->info);
        return std::nullopt;
    }
    if (!readHeader(*d, bytes, length) || !decodableDimensions(headerOf(d->info), size)) {
        jpeg_destroy_decompress(&d->info);
        return std::nullopt;
    }
    const int ownWidth = int(d->info.image_width), ownHeight = int(d->info.image_height);
    const int width = std::clamp(size.width > 0 ? size.width : ownWidth, 1, ownWidth);
    const int height = std::clamp(size.height > 0 ? size.height : ownHeight, 1, ownHeight);
    const bool cmyk = d->info.jpeg_color_space == JCS_CMYK || d->info.jpeg_color_space == JCS_YCCK;
    d->info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    if (width < ownWidth || height < ownHeight)
        chooseScale(d->info, {width, height});
    jpeg_start_decompress(&d->info);
    const int madeWidth = int(d->info.output_width);
    const int madeHeight = int(d->info.output_height);
    d->out.width = std::min(width, madeWidth);
    d->out.height = std::min(height, madeHeight);
    d->scaler.emplace(madeWidth, madeHeight, d->out.width, d->out.height);
    d->row.resize(size_t(madeWidth) * size_t(d->info.output_components));
    d->words.resize(size_t(madeWidth));
    while (d->info.output_scanline < d->info.output_height) {
        JSAMPROW rows[1] = {d->row.data()};
        if (jpeg_read_scanlines(&d->info, rows, 1) != 1)
            break;
        if (!cmyk) {
            d->scaler->addStraightRow(d->row.data(), false);
        } else if (d->scaler->takesNextRow()) {
            cmykToPixels(d->row.data(), d->words.data(), madeWidth, d->info.saw_Adobe_marker);
            d->scaler->addRow(d->words.data());
        } else {
            d->scaler->addRow(nullptr);
        }
    }
    const bool whole = d->info.output_scanline == d->info.output_height;
    jpeg_finish_decompress(&d->info);
    jpeg_destroy_decompress(&d->info);
    if (!whole)
        return std::nullopt;
    d->out.pixels = std::move(d->scaler->pixels());
    return std::move(d->out);
}

std::optional<Foundation::Data> encodeJPEG(const uint32_t* pixels, int width, int height, size_t stride,
                                           int quality)
{
    auto e = std::make_unique<Encoding>();
    installErrorManager(e->errors, *reinterpret_cast<jpeg_common_struct*>(&e->info));
    if (setjmp(e->errors.jump)) {
        jpeg_destroy_compress(&e->info);
        return std::nullopt;
    }
    jpeg_create_compress(&e->info);
    jpeg_mem_dest(&e->info, &e->buffer, &e->size);
    e->info.image_width = JDIMENSION(width);
    e->info.image_height = JDIMENSION(height);
    e->info.input_components = 3;
    e->info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&e->info);
    jpeg_set_quality(&e->info, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&e->info, TRUE);
    e->row.resize(size_t(width) * 3);
    while (e->info.next_scanline < e->info.image_height) {
        // Premultiplied components are the picture over black.
        const uint32_t* source = pixels + size_t(e->info.next_scanline) * stride;
        uint8_t* p = e->row.data();
        for (int x = 0; x < width; ++x) {
            *p++ = uint8_t(source[x] >> 16);
            *p++ = uint8_t(source[x] >> 8);
            *p++ = uint8_t(source[x]);
        }
        JSAMPROW rows[1] = {e->row.data()};
        jpeg_write_scanlines(&e->info, rows, 1);
    }
    jpeg_finish_compress(&e->info);
    jpeg_destroy_compress(&e->info);
    return Foundation::Data(e->buffer, e->size);
}

} // namespace CoreGraphics::detail
