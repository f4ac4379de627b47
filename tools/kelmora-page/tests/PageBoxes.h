// Runs the kelmora-page program as a user does and reads what it prints: the tests of a page's
// boxes are one table each, rows written by hand from the layout rules, compared with what the
// program lays out.
//
//     EXPECT_TRUE(PageTesting::boxesMatch("flow.html", 500, 300, {{"top", 8, 8, 484, 40}}));
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace PageTesting {

struct PageRun {
    int status = -1; // the exit status; -1 when it did not end in time or by a signal
    std::string out;
    std::string err;
};

// Runs the program with the arguments until it ends (killed after a generous limit), in this
// process's environment or the one given ("NAME=value" entries).
PageRun runPage(const std::vector<std::string>& arguments,
                const std::optional<std::vector<std::string>>& environment = std::nullopt);

// The fixture page of that name in the tests' pages folder.
std::string fixture(const std::string& name);

// One element's border box, CSS pixels from the page's origin.
struct Box {
    std::string id;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// Runs the program with --boxes on `page` (a fixture's name, or a path with a slash) in a view
// of `width` x `height`, and compares its lines with `expected`: the same ids in the same order,
// each number within `tolerance` pixels (a hundredth by default: boxes that no text decides;
// boxes taken from a browser that text decides differ by its font metrics). The failure lists
// every row that differs.
testing::AssertionResult boxesMatch(const std::string& page, int width, int height,
                                    const std::vector<Box>& expected, double tolerance = 0.01);

} // namespace PageTesting
