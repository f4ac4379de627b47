// GIF through giflib's record reader. Reading walks the records once, keeping each frame's place
// and graphic control and skipping its compressed data unread (so a GIF costs nothing to read but
// its frame table); a frame is decoded later on its own, giflib opened again on the bytes and sent
// to the frame's descriptor. Rows of a frame that is not interlaced go out as they decode, so the
// first frame decoded small holds a few rows of the screen; an interlaced one is held as its
// colour indices (a byte a pixel) while its passes fill it in. Colours are taken as browsers take
// them: the transparent index draws nothing, an index past the colour table is transparent too,
// and the background colour is never painted (what no frame covers is transparent).
#include "platform/graphics/detail/ImageCodecs.h"
#include "platform/graphics/detail/RowScaler.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <gif_lib.h>

namespace CoreGraphics::detail {

namespace {

struct GifBytes {
    const uint8_t* bytes;
    size_t length;
    size_t offset = 0;
};

int readGifBytes(GifFileType* gif, GifByteType* out, int count)
{
    auto* source = static_cast<GifBytes*>(gif->UserData);
    const size_t taken = std::min(size_t(std::max(count, 0)), source->length - source->offset);
    std::memcpy(out, source->bytes + source->offset, taken);
    source->offset += taken;
    return int(taken);
}

struct GifClose {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifClose>;

GifHandle openGIF(GifBytes& source)
{
    if (source.length < 6 ||
        (std::memcmp(source.bytes, "GIF87a", 6) != 0 && std::memcmp(source.bytes, "GIF89a", 6) != 0))
        return nullptr;
    int error = 0;
    return GifHandle(DGifOpen(&source, readGifBytes, &error));
}

// Reads past the rest of an extension's sub-blocks; `each` sees every one (its length first).
template <typename Each> bool readExtensionBlocks(GifFileType* gif, GifByteType* block, Each each)
{
    while (block) {
        each(block);
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
            return false;
    }
    return true;
}

// The frame's colours, premultiplied (opaque), with the transparent index and any index past the
// table clear.
std::vector<uint32_t> paletteOf(const GifFileType* gif, const GifFrame& frame)
{
    std::vector<uint32_t> palette(256, 0);
    const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
    if (map && map->Colors)
        for (int i = 0; i < std::min(map->ColorCount, 256); ++i) {
            const GifColorType& c = map->Colors[i];
            palette[size_t(i)] = 0xff000000u | uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
        }
    if (frame.transparent >= 0 && frame.transparent < 256)
        palette[size_t(frame.transparent)] = 0;
    return palette;
}

// A frame being decoded: giflib opened on the bytes and sent to its descriptor.
struct FrameReading {
    GifBytes source;
    GifHandle gif;
    std::vector<uint32_t> palette;
    std::vector<GifPixelType> line;
};

bool startFrame(FrameReading& r, const GifFrame& frame)
{
    r.gif = openGIF(r.source);
    if (!r.gif || frame.descriptor > r.source.length)
        return false;
    r.source.offset = frame.descriptor;
    if (DGifGetImageDesc(r.gif.get()) == GIF_ERROR || r.gif->Image.Width != frame.width ||
        r.gif->Image.Height != frame.height)
        return false;
    r.palette = paletteOf(r.gif.get(), frame);
    r.line.resize(size_t(frame.width));
    return true;
}

// The rows of an interlaced frame in the order its data holds them: every eighth from 0, every
// eighth from 4, every fourth from 2, every second from 1.
template <typename Row> void interlacedRows(int height, Row row)
{
    static constexpr int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass])
            if (!row(y))
                return;
}

// Writes a frame's row of colour indices into a row of the screen, the transparent ones left as
// they are.
void drawRow(const GifPixelType* indices, const GifFrame& frame, const std::vector<uint32_t>& palette,
             int screenWidth, uint32_t* screenRow)
{
    const int end = std::min(frame.left + frame.width, screenWidth);
    for (int x = frame.left; x < end; ++x) {
        const uint32_t color = palette[indices[x - frame.left]];
        if (color)
            screenRow[x] = color;
    }
}

} // namespace

std::optional<GifInfo> readGIF(const uint8_t* bytes, size_t length, size_t maximumFrames)
{
    GifBytes source{bytes, length};
    GifHandle handle = openGIF(source);
    if (!handle)
        return std::nullopt;
    GifFileType* gif = handle.get();
    GifInfo info;
    info.header.width = gif->SWidth;
    info.header.height = gif->SHeight;
    GifFrame next; // what the last graphic control extension said of the next frame
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR || type == TERMINATE_RECORD_TYPE)
            break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                break;
            bool netscape = false;
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock control{};
                DGifExtensionToGCB(4, block + 1, &control);
                next.delay = control.DelayTime;
                next.disposal = control.DisposalMode;
                next.transparent = control.TransparentColor;
            } else if (code == APPLICATION_EXT_FUNC_CODE && block && block[0] == 11) {
                netscape = std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 ||
                           std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0;
            }
            if (block && DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                break;
            const bool read = readExtensionBlocks(gif, block, [&](const GifByteType* sub) {
                if (netscape && sub[0] >= 3 && sub[1] == 1)
                    info.loopCount = sub[2] | sub[3] << 8;
            });
            if (!read)
                break;
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (info.frames.size() >= maximumFrames) {
                info.moreFrames = true;
                break;
            }
            next.descriptor = source.offset;
            if (DGifGetImageDesc(gif) == GIF_ERROR)
                break;
            next.left = gif->Image.Left;
            next.top = gif->Image.Top;
            next.width = gif->Image.Width;
            next.height = gif->Image.Height;
            next.interlaced = gif->Image.Interlace;
            // The compressed data is read past undecoded; a frame cut short is not kept.
            int codeSize = 0;
            GifByteType* block = nullptr;
            bool whole = DGifGetCode(gif, &codeSize, &block) != GIF_ERROR;
            while (whole && block)
                whole = DGifGetCodeNext(gif, &block) != GIF_ERROR;
            if (!whole)
                break;
            if (next.width > 0 && next.height > 0)
                info.frames.push_back(next);
            next = GifFrame{};
        } else {
            break;
        }
    }
    if (info.frames.empty())
        return std::nullopt;
    if (info.header.width <= 0 || info.header.height <= 0) {
        info.header.width = info.frames[0].left + info.frames[0].width;
        info.header.height = info.frames[0].top + info.frames[0].height;
    }
    for (const GifFrame& frame : info.frames) {
        const bool covers = frame.left == 0 && frame.top == 0 && frame.width >= info.header.width &&
                            frame.height >= info.header.height;
        info.header.hasAlpha = info.header.hasAlpha || frame.transparent >= 0 || !covers;
        info.header.wholeAtOnce = info.header.wholeAtOnce || frame.interlaced;
    }
    // Frames after the first are drawn onto what came before: an animation is made whole at once.
    info.header.wholeAtOnce = info.header.wholeAtOnce || info.frames.size() > 1;
    return info;
}

bool drawGIFFrame(const uint8_t* bytes, size_t length, const GifInfo& info, size_t index, uint32_t* canvas)
{
    if (index >= info.frames.size())
        return false;
    const GifFrame& frame = info.frames[index];
    FrameReading r{GifBytes{bytes, length}, nullptr, {}, {}};
    if (!startFrame(r, frame))
        return false;
    const int width = info.header.width, height = info.header.height;
    bool whole = true;
    auto row = [&](int y) {
        whole = DGifGetLine(r.gif.get(), r.line.data(), frame.width) != GIF_ERROR;
        if (whole && frame.top + y < height && frame.left < width)
            drawRow(r.line.data(), frame, r.palette, width, canvas + size_t(frame.top + y) * size_t(width));
        return whole;
    };
    if (frame.interlaced) {
        interlacedRows(frame.height, row);
    } else {
        for (int y = 0; y < frame.height && whole; ++y)
            row(y);
    }
    return whole;
}

std::optional<DecodedPixels> decodeGIF(const uint8_t* bytes, size_t length, const GifInfo& info,
                                       DecodeSize size)
{
    const ImageHeader& header = info.header;
    if (!decodableDimensions(header, size))
        return std::nullopt;
    const GifFrame& frame = info.frames.front();
    FrameReading r{GifBytes{bytes, length}, nullptr, {}, {}};
    if (!startFrame(r, frame))
        return std::nullopt;
    const int width = header.width, height = header.height;
    RowScaler scaler(width, height, size.width > 0 ? size.width : width,
                     size.height > 0 ? size.height : height);
    std::vector<uint32_t> row(static_cast<size_t>(width));
    // An interlaced frame is filled in over four passes: its indices are held until it is whole.
    std::vector<GifPixelType> indices;
    if (frame.interlaced) {
        indices.resize(size_t(frame.width) * size_t(frame.height));
        bool whole = true;
        interlacedRows(frame.height, [&](int y) {
            whole = DGifGetLine(r.gif.get(), indices.data() + size_t(y) * size_t(frame.width), frame.width) !=
                    GIF_ERROR;
            return whole;
        });
        if (!whole)
            return std::nullopt;
    }
    int linesRead = frame.interlaced ? frame.height : 0;
    for (int y = 0; y < height; ++y) {
        const int inFrame = y - frame.top;
        const bool framed = inFrame >= 0 && inFrame < frame.height;
        const GifPixelType* line = nullptr;
        if (framed && frame.interlaced) {
            line = indices.data() + size_t(inFrame) * size_t(frame.width);
        } else if (framed) {
            if (DGifGetLine(r.gif.get(), r.line.data(), frame.width) == GIF_ERROR)
                return std::nullopt;
            line = r.line.data();
            ++linesRead;
        }
        if (!scaler.takesNextRow()) {
            scaler.addRow(nullptr);
            continue;
        }
        std::fill(row.begin(), row.end(), 0u);
        if (line)
            drawRow(line, frame, r.palette, width, row.data());
        scaler.addRow(row.data());
    }
    // The frame's rows below the screen are read all the same: a frame cut short is no picture.
    for (; linesRead < frame.height; ++linesRead)
        if (DGifGetLine(r.gif.get(), r.line.data(), frame.width) == GIF_ERROR)
            return std::nullopt;
    DecodedPixels out;
    out.width = std::clamp(size.width > 0 ? size.width : width, 1, width);
    out.height = std::clamp(size.height > 0 ? size.height : height, 1, height);
    out.pixels = std::move(scaler.pixels());
    out.hasAlpha = header.hasAlpha;
    return out;
}

} // namespace CoreGraphics::detail
