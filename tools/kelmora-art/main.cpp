// Draws the system's images (the inventory in Inventory.cpp) with Cairo into a folder, each at
// 1x and 2x, so the repository holds no binary pictures. The build runs it into the build
// tree; the application bundle finds the "bundle" subfolder's images by name.
//
//     kelmora-art OUTPUT_DIR
#include "Generator.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    // --help asks for the usage; any other word beginning with "-" is an option this program does
    // not take, never a folder to write into.
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::printf("usage: kelmora-art OUTPUT_DIR\n");
        return 0;
    }
    if (argc != 2 || !*argv[1] || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: kelmora-art OUTPUT_DIR\n");
        return 2;
    }
    std::string error;
    if (!Art::writeAll(argv[1], &error)) {
        std::fprintf(stderr, "kelmora-art: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
