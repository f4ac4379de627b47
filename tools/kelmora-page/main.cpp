// kelmora-page FILE.html [--width W --height H] [--for SECONDS] [--snapshot OUT.png] [--boxes]: lays out and
// paints one page in the platform's web view (PageTool.h).
#include "platform/foundation/SharedHeap.h"
#include "tools/kelmora-page/PageTool.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    Foundation::keepFreedHeap();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    auto options = PageTool::parse(arguments, &error);
    if (!options) {
        std::cerr << "kelmora-page: " << error << "\n" << PageTool::usage();
        return 2;
    }
    if (options->help) {
        std::cout << PageTool::usage();
        return 0;
    }
    return PageTool::run(*options, std::cout, std::cerr);
}
