// Measuring a megabyte of text from the server as a label does, against a kilobyte of the same
// words: UIKit::sizeWithFont in a label's box of three lines 300 points wide (17 points, tail
// truncation), and in the news cell's box (230 x 5000 points, 11 points, word wrap). Every
// measurement is new to the measuring cache (the width moves by a hundredth of a point each
// time). Figures are the median of 5 runs (--runs=N) of the mean time of one measurement over
// --measures=N (20 by default), in milliseconds; ours is the megabyte, the baseline the
// kilobyte. Prints
//   BENCH ui_long_text ours=<ms> kilobyte=<ms> ratio=<ours/kilobyte> unit=ms news_megabyte_ms=<ms>
//   news_kilobyte_ms=<ms>
#include "bench/common/BenchSupport.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/StringDrawing.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const kWords[] = {"Сериал",    "новые",   "серии",   "озвучка", "субтитры", "сезон",
                              "выходит",   "каждую",  "пятницу", "в",       "HD",       "качестве",
                              "обновлено", "сегодня", "эпизод",  "финал",   "история",  "продолжается"};

std::string textOf(size_t bytes)
{
    std::string text;
    size_t next = 0;
    while (text.size() < bytes) {
        text += kWords[next++ % (sizeof kWords / sizeof kWords[0])];
        text += ' ';
    }
    return text;
}

struct Box {
    double width;
    double height;
    double fontSize;
    UIKit::LineBreakMode mode;
};

// The mean milliseconds of one measurement of `text` in `box`, each at a width not measured
// before.
double measureMs(const std::string& text, const Box& box, int measures, double& widthStep)
{
    auto font = UIKit::Font::fontWithName("HelveticaNeue", box.fontSize);
    auto start = Bench::SteadyClock::now();
    double sum = 0;
    for (int i = 0; i < measures; ++i) {
        widthStep += 0.01;
        sum += UIKit::sizeWithFont(text, *font, {box.width + widthStep, box.height}, box.mode).height;
    }
    if (sum <= 0)
        std::fprintf(stderr, "ui_long_text: nothing measured\n");
    return Bench::seconds(start) * 1e3 / measures;
}

} // namespace

int main(int argc, char** argv)
{
    Bench::Arguments arguments(argc, argv);
    int runs = arguments.runs(5);
    int measures = int(arguments.integer("measures", 20, 1, "measurements per run and text"));
    arguments.check();

    const std::string megabyte = textOf(1 << 20);
    const std::string kilobyte = textOf(1 << 10);
    auto lineHeight = UIKit::Font::fontWithName("HelveticaNeue", 17)->lineHeight();
    const Box label{300, 3 * lineHeight, 17, UIKit::LineBreakMode::TruncateTail};
    const Box news{230, 5000, 11, UIKit::LineBreakMode::WordWrap};
    double step = 0;
    measureMs(kilobyte, label, measures, step); // fonts loaded, shaping warmed up
    std::vector<double> labelMb, labelKb, newsMb, newsKb;
    for (int run = 0; run < runs; ++run) {
        labelMb.push_back(measureMs(megabyte, label, measures, step));
        labelKb.push_back(measureMs(kilobyte, label, measures, step));
        newsMb.push_back(measureMs(megabyte, news, measures, step));
        newsKb.push_back(measureMs(kilobyte, news, measures, step));
    }
    Bench::report({.name = "ui_long_text",
                   .ours = Bench::median(labelMb),
                   .baselineName = "kilobyte",
                   .baseline = Bench::median(labelKb),
                   .unit = "ms",
                   .extras = {{"news_megabyte_ms", Bench::median(newsMb)},
                              {"news_kilobyte_ms", Bench::median(newsKb)}}});
    return 0;
}
