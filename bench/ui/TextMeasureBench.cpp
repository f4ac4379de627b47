// Measuring label texts as a screen of tiles and cells does: 10,000 texts (--labels=N) of 2 to
// 14 words, Russian and English mixed, each wrapped in a width of 120 to 300 points, in
// "HelveticaNeue-Bold" 15. Ours is the interface's string measuring
// (UIKit::sizeWithFont(text, font, {width, 9999}, word wrap), rounded up); the baseline is raw
// Pango doing the same work the cheapest way: one layout and one font description reused, on
// its own font map of the same DejaVu files. Each run measures texts neither side has seen
// before, so no cache answers from an earlier run, and both sides must answer the same sizes.
// Figures are the median of 5 runs (--runs=N) in milliseconds for all the texts. Prints
//   BENCH ui_text_measure ours=<ms> pango=<ms> ratio=<ours/pango> unit=ms
//         ratio_min=<r> ratio_max=<r>  (the sides take turns; runs under a second: at least 7)
#include "bench/common/BenchSupport.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/StringDrawing.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const kWords[] = {
    "Сериал",       "новые",     "серии",   "озвучка",   "субтитры",   "сезон",
    "выходит",      "каждую",    "пятницу", "Лостфильм", "в",          "HD",
    "качестве",     "обновлено", "сегодня", "эпизод",    "финал",      "история",
    "продолжается", "детектив",  "комедия", "драма",     "фантастика", "загрузка",
    "The",          "Walking",   "Dead",    "Season",    "Episode",    "Breaking",
    "Bad",          "House",     "of",      "Cards",     "Lost",       "Doctor",
    "Who",          "1080p",     "720p",    "—",
};
constexpr size_t kWordCount = sizeof kWords / sizeof kWords[0];

struct Label {
    std::string text;
    double width;
};

// The labels of one run: the same for both sides, new for every run.
std::vector<Label> labels(int count, int run)
{
    std::vector<Label> out;
    out.reserve(size_t(count));
    uint64_t state = 0x9e3779b97f4a7c15ull * uint64_t(run + 1);
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33);
    };
    for (int i = 0; i < count; ++i) {
        Label label;
        int words = 2 + int(next() % 13);
        for (int w = 0; w < words; ++w) {
            if (w)
                label.text += ' ';
            label.text += kWords[next() % kWordCount];
        }
        // A number no other label of any run has: the texts never repeat.
        label.text += " №" + std::to_string(run) + "-" + std::to_string(i);
        label.width = 120 + double(next() % 19) * 10;
        out.push_back(std::move(label));
    }
    return out;
}

// Raw Pango on its own font map of the same files, set up as the platform sets its own.
class RawPango {
public:
    RawPango()
    {
        FcConfig* config = FcConfigCreate();
        for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
            std::string path = std::string(KELMORA_FONT_DIR) + "/" + file;
            FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()));
        }
        m_map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m_map), config);
        FcConfigDestroy(config);
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(m_map), 72);
        m_context = pango_font_map_create_context(m_map);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(m_context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(m_context, FALSE);
        m_layout = pango_layout_new(m_context);
        PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans Bold");
        pango_font_description_set_absolute_size(font, 15 * PANGO_SCALE);
        pango_layout_set_font_description(m_layout, font);
        pango_font_description_free(font);
        pango_layout_set_wrap(m_layout, PANGO_WRAP_WORD_CHAR);
    }
    ~RawPango()
    {
        g_object_unref(m_layout);
        g_object_unref(m_context);
        g_object_unref(m_map);
    }
    RawPango(const RawPango&) = delete;
    RawPango& operator=(const RawPango&) = delete;

    // The rounded-up size, as the interface answers it.
    std::pair<double, double> measure(const Label& label)
    {
        pango_layout_set_width(m_layout, int(label.width * PANGO_SCALE));
        pango_layout_set_text(m_layout, label.text.data(), int(label.text.size()));
        PangoRectangle logical;
        pango_layout_get_extents(m_layout, nullptr, &logical);
        return {std::ceil(double(logical.width) / PANGO_SCALE),
                std::ceil(double(logical.height) / PANGO_SCALE)};
    }

private:
    PangoFontMap* m_map = nullptr;
    PangoContext* m_context = nullptr;
    PangoLayout* m_layout = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    Bench::Arguments arguments(argc, argv);
    int runs = arguments.runs(5);
    int count = int(arguments.integer("labels", 10000, 1, "label texts measured per run"));
    arguments.check();

    auto font = UIKit::Font::fontWithName("HelveticaNeue-Bold", 15);
    RawPango raw;
    // Warm both sides up (font loading, shaping caches) on texts of their own.
    for (const Label& label : labels(2000, -1)) {
        UIKit::sizeWithFont(label.text, *font, {label.width, 9999});
        raw.measure(label);
    }
    // A new set of texts each round, the same for both sides, whose sums must agree: the side
    // that goes first in a round makes them.
    int calls = 0;
    std::vector<Label> texts;
    double sumOurs = 0, sumRaw = 0;
    auto newRound = [&] {
        if (calls++ % 2 != 0)
            return;
        if (calls > 1 && sumOurs != sumRaw)
            std::fprintf(stderr, "ui_text_measure: the sides disagree (%g against %g)\n", sumOurs, sumRaw);
        texts = labels(count, calls / 2);
        sumOurs = sumRaw = 0;
    };
    Bench::Comparison comparison = Bench::compare(
        runs,
        [&] {
            newRound();
            auto start = Bench::SteadyClock::now();
            for (const Label& label : texts)
                sumOurs += UIKit::sizeWithFont(label.text, *font, {label.width, 9999}).height;
            return Bench::seconds(start) * 1e3;
        },
        [&] {
            newRound();
            auto start = Bench::SteadyClock::now();
            for (const Label& label : texts)
                sumRaw += raw.measure(label).second;
            return Bench::seconds(start) * 1e3;
        });
    if (sumOurs != sumRaw)
        std::fprintf(stderr, "ui_text_measure: the sides disagree (%g against %g)\n", sumOurs, sumRaw);
    Bench::report({.name = "ui_text_measure", .baselineName = "pango", .unit = "ms"}, comparison);
    return 0;
}
