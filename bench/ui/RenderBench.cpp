// Rendering a full tablet screen (768 x 1024 at scale 1, no status bar) of a grid of 40 tiles
// to PNG, as a catalogue screen shows them: each tile a rounded dark-blue card with a picture
// (the bundle's episode placeholder, scaled) and a two-line caption (DejaVu Sans Bold 13, white,
// centred, word-wrapped and truncated at the tail), over a black window. Ours is the interface:
// a view tree painted by the paint pass (Painter::screenPNG); the baseline is the same drawing
// done with raw Cairo and Pango calls on one surface, encoded with Cairo's PNG writer. Figures
// are the median of 5 runs (--runs=N) of the time for one screen, in milliseconds, each run
// rendering --frames=N screens (10 by default). Prints
//   BENCH ui_render_grid ours=<ms> cairo=<ms> ratio=<ours/cairo> unit=ms ours_draw_ms=<ms> cairo_draw_ms=<ms>
//         ratio_min=<r> ratio_max=<r>  (the sides take turns; runs under a second: at least 7)
// where the last two are the drawing alone, without the PNG encoding.
#include "bench/common/BenchSupport.h"

#include "platform/uikit/Application.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/StringDrawing.h"
#include "platform/uikit/Window.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 5;
constexpr int kRows = 8;
constexpr double kScreenWidth = 768;
constexpr double kScreenHeight = 1024;
constexpr double kMargin = 8;
constexpr double kCornerRadius = 8;
constexpr double kCaptionHeight = 34;
constexpr double kFontSize = 13;
constexpr const char* kPicture = "EpisodeDefaultThumb";
const CoreGraphics::Color kCard{0.09, 0.16, 0.32, 1};

struct Tile {
    CoreGraphics::Rect frame;
    CoreGraphics::Rect picture; // within the tile
    CoreGraphics::Rect caption; // within the tile
    std::string text;
};

std::vector<Tile> grid()
{
    std::vector<Tile> tiles;
    double width = (kScreenWidth - kMargin * (kColumns + 1)) / kColumns;
    double height = std::floor((kScreenHeight - kMargin * (kRows + 1)) / kRows);
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            Tile tile;
            tile.frame = {kMargin + column * (width + kMargin), kMargin + row * (height + kMargin), width,
                          height};
            tile.picture = {6, 6, width - 12, height - 12 - kCaptionHeight};
            tile.caption = {6, height - 4 - kCaptionHeight, width - 12, kCaptionHeight};
            int n = row * kColumns + column + 1;
            tile.text = "Сериал №" + std::to_string(n) + ": сезон " + std::to_string(n % 7 + 1) +
                        ", новая серия с озвучкой";
            tiles.push_back(std::move(tile));
        }
    return tiles;
}

// The interface's side: views that draw the picture and the caption.
struct Picture : Foundation::Named<Picture, "RenderBenchPicture", UIKit::View> {
    using Named::Named;
    std::shared_ptr<UIKit::Image> image;
    void drawRect(CoreGraphics::Context&, const CoreGraphics::Rect&) override { image->drawInRect(bounds()); }
};

struct Caption : Foundation::Named<Caption, "RenderBenchCaption", UIKit::View> {
    using Named::Named;
    std::string text;
    std::shared_ptr<UIKit::Font> font;
    void drawRect(CoreGraphics::Context& context, const CoreGraphics::Rect&) override
    {
        context.setFillColor({1, 1, 1, 1});
        UIKit::drawInRect(text, bounds(), *font, UIKit::LineBreakMode::TruncateTail,
                          UIKit::TextAlignment::Center);
    }
};

std::shared_ptr<UIKit::Window> interfaceScreen(const std::vector<Tile>& tiles)
{
    auto window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, kScreenWidth, kScreenHeight});
    window->setBackgroundColor(UIKit::Color::blackColor());
    auto image = UIKit::Image::imageNamed(kPicture);
    auto font = UIKit::Font::fontWithName("HelveticaNeue-Bold", kFontSize);
    if (!image || !font) {
        std::fprintf(stderr, "ui_render_grid: the picture %s or the font is missing\n", kPicture);
        std::exit(1);
    }
    for (const Tile& tile : tiles) {
        auto card = std::make_shared<UIKit::View>(tile.frame);
        card->setBackgroundColor(UIKit::Color::colorWithRed(kCard.red, kCard.green, kCard.blue, 1));
        card->layer()->setCornerRadius(kCornerRadius);
        auto picture = std::make_shared<Picture>(tile.picture);
        picture->image = image;
        card->addSubview(picture);
        auto caption = std::make_shared<Caption>(tile.caption);
        caption->text = tile.text;
        caption->font = font;
        card->addSubview(caption);
        window->addSubview(card);
    }
    window->makeKeyAndVisible();
    return window;
}

// The baseline: the same drawing with Cairo and Pango on a font map of the same files.
class RawScreen {
public:
    RawScreen(std::vector<Tile> tiles, const std::string& picturePath) : m_tiles(std::move(tiles))
    {
        FcConfig* config = FcConfigCreate();
        std::string path = std::string(KELMORA_FONT_DIR) + "/DejaVuSans-Bold.ttf";
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()));
        m_map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m_map), config);
        FcConfigDestroy(config);
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(m_map), 72);
        m_font = pango_font_description_from_string("DejaVu Sans Bold");
        pango_font_description_set_absolute_size(m_font, kFontSize * PANGO_SCALE);
        m_picture = cairo_image_surface_create_from_png(picturePath.c_str());
        if (cairo_surface_status(m_picture) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "ui_render_grid: cannot read %s\n", picturePath.c_str());
            std::exit(1);
        }
    }
    ~RawScreen()
    {
        cairo_surface_destroy(m_picture);
        pango_font_description_free(m_font);
        g_object_unref(m_map);
    }
    RawScreen(const RawScreen&) = delete;
    RawScreen& operator=(const RawScreen&) = delete;

    cairo_surface_t* draw() const
    {
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(kScreenWidth), int(kScreenHeight));
        cairo_t* cr = cairo_create(surface);
        PangoContext* context = pango_font_map_create_context(m_map);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context, FALSE);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        double pictureWidth = cairo_image_surface_get_width(m_picture);
        double pictureHeight = cairo_image_surface_get_height(m_picture);
        for (const Tile& tile : m_tiles) {
            cairo_save(cr);
            cairo_translate(cr, tile.frame.minX(), tile.frame.minY());
            roundedRect(cr, tile.frame.width(), tile.frame.height());
            cairo_set_source_rgb(cr, kCard.red, kCard.green, kCard.blue);
            cairo_fill(cr);

            cairo_save(cr);
            cairo_rectangle(cr, tile.picture.minX(), tile.picture.minY(), tile.picture.width(),
                            tile.picture.height());
            cairo_clip(cr);
            cairo_translate(cr, tile.picture.minX(), tile.picture.minY());
            cairo_scale(cr, tile.picture.width() / pictureWidth, tile.picture.height() / pictureHeight);
            cairo_set_source_surface(cr, m_picture, 0, 0);
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_paint(cr);
            cairo_restore(cr);

            PangoLayout* layout = pango_layout_new(context);
            pango_layout_set_font_description(layout, m_font);
            pango_layout_set_width(layout, int(tile.caption.width() * PANGO_SCALE));
            pango_layout_set_height(layout, -2);
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
            pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
            pango_layout_set_text(layout, tile.text.data(), int(tile.text.size()));
            cairo_rectangle(cr, tile.caption.minX(), tile.caption.minY(), tile.caption.width(),
                            tile.caption.height());
            cairo_clip(cr);
            cairo_move_to(cr, tile.caption.minX(), tile.caption.minY());
            cairo_set_source_rgb(cr, 1, 1, 1);
            pango_cairo_show_layout(cr, layout);
            g_object_unref(layout);
            cairo_restore(cr);
        }
        g_object_unref(context);
        cairo_destroy(cr);
        return surface;
    }

    static size_t png(cairo_surface_t* surface)
    {
        size_t size = 0;
        cairo_surface_write_to_png_stream(
            surface,
            [](void* closure, const unsigned char*, unsigned int length) {
                *static_cast<size_t*>(closure) += length;
                return CAIRO_STATUS_SUCCESS;
            },
            &size);
        return size;
    }

private:
    static void roundedRect(cairo_t* cr, double width, double height)
    {
        double r = kCornerRadius;
        cairo_new_sub_path(cr);
        cairo_arc(cr, width - r, r, r, -M_PI / 2, 0);
        cairo_arc(cr, width - r, height - r, r, 0, M_PI / 2);
        cairo_arc(cr, r, height - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
    }

    std::vector<Tile> m_tiles;
    PangoFontMap* m_map = nullptr;
    PangoFontDescription* m_font = nullptr;
    cairo_surface_t* m_picture = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    Bench::Arguments arguments(argc, argv);
    int runs = arguments.runs(5);
    int frames = int(arguments.integer("frames", 10, 1, "screens rendered per run"));
    arguments.check();

    UIKit::Application::sharedApplication()->setStatusBarHidden(true);
    auto tiles = grid();
    auto window = interfaceScreen(tiles);
    std::string picturePath = std::string(KELMORA_ART_DIR) + "/bundle/" + kPicture + ".png";
    RawScreen raw(tiles, picturePath);

    auto renderOurs = [&](bool encode) {
        auto context = UIKit::Painter::renderScreen(window);
        return encode ? context->pngData()->length() : size_t(context->pixelWidth());
    };
    auto renderRaw = [&](bool encode) {
        cairo_surface_t* surface = raw.draw();
        cairo_surface_flush(surface);
        size_t size = encode ? RawScreen::png(surface) : size_t(cairo_image_surface_get_width(surface));
        cairo_surface_destroy(surface);
        return size;
    };
    // Warm both sides up (fonts, glyph caches, the picture's first scaling).
    renderOurs(true);
    renderRaw(true);

    auto timed = [&](const auto& render, bool encode) {
        return [&, encode] {
            auto start = Bench::SteadyClock::now();
            size_t sink = 0;
            for (int i = 0; i < frames; ++i)
                sink += render(encode);
            if (sink == 0)
                std::fprintf(stderr, "ui_render_grid: nothing was drawn\n");
            return Bench::seconds(start) * 1e3 / frames;
        };
    };
    Bench::Comparison whole = Bench::compare(runs, timed(renderOurs, true), timed(renderRaw, true));
    Bench::Comparison draw = Bench::compare(runs, timed(renderOurs, false), timed(renderRaw, false));
    Bench::report({.name = "ui_render_grid",
                   .baselineName = "cairo",
                   .unit = "ms",
                   .extras = {{"ours_draw_ms", draw.oursMedian()}, {"cairo_draw_ms", draw.baselineMedian()}}},
                  whole);
    return 0;
}
