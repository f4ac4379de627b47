// Looks at one page alone: loads an HTML file into the platform's web view at a size, lets its
// scripts and timers run until the page is quiet (or a second has passed; or, when asked, for a
// given time, so that a creative's longer animation reaches its end; or on a clock moved by hand
// to a moment after its load), and reports what the view lays out and paints. What it reports is
// exactly what the application's web views show, since it is one of them: the boxes of the
// elements that have an id (one JSON line each, CSS pixels of the border box from the page's
// origin) and a picture of the view at scale 1.
//
//     auto options = PageTool::parse({"page.html", "--boxes"}, &error);
//     int status = PageTool::run(*options, std::cout, std::cerr);
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace PageTool {

struct Options {
    std::string file;
    int width = 320;
    int height = 480;
    std::string snapshot; // the PNG to write; none when empty
    // The moment after the load to report, in seconds on a clock moved by hand (its animated
    // pictures and timers where they are then); none: the page runs on the real clock.
    std::optional<double> at;
    bool boxes = false;
    // How long the page's timers and animation frames run once it has loaded; none: until it is
    // quiet or a second has passed.
    std::optional<double> runFor;
    bool help = false;
};

// The usage text --help prints.
std::string usage();
// The options, or nothing with a message naming the wrong argument.
std::optional<Options> parse(const std::vector<std::string>& arguments, std::string* error);
// Loads, runs and reports the page; the program's exit status (0, or 2 with a message on
// `err` when the file cannot be read, 1 when the picture cannot be written).
int run(const Options& options, std::ostream& out, std::ostream& err);

} // namespace PageTool
