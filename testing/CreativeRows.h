// The twelve creatives agencies write (tools/kelmora-page/tests/pages/creatives), as one table of
// rows that every place showing pages runs: kelmora-page from a folder of files, and each ad SDK
// whose ad runs its creative's scripts after load, as that ad's creative. A row names its page,
// the published libraries it loads (from build/npm, which scripts/setup fills), the seconds it
// runs and what its server, another origin on loopback, must see. A page that reaches its end
// widens its #end box to 100 px and titles itself "done"; one that does not says "creative
// failed: WHY" on its console.
//
//     Testing::HttpServer other;
//     Testing::CreativeRows::serve(other, row);
//     web->loadHTMLString(Testing::CreativeRows::markup(row, other.origin()), ...);
//     ... run the loop for row.seconds ...
//     EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString(Testing::CreativeRows::EndWidth), "100");
//     EXPECT_EQ(Testing::CreativeRows::seen(other), row.requests);
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace Testing {
class HttpServer;
}

namespace Testing::CreativeRows {

struct Library {
    const char* npm;    // under the npm folder
    const char* beside; // the name the page loads it by
};

struct Row {
    const char* name;
    const char* page;
    std::vector<Library> libraries;
    int seconds;          // how long its timers and animation frames must run
    const char* requests; // what the creative's server saw, in order ("METHOD /path|...")
};

void PrintTo(const Row& row, std::ostream* out);

// The twelve rows, for INSTANTIATE_TEST_SUITE_P with `rowName`.
const std::vector<Row>& rows();
std::string rowName(const testing::TestParamInfo<Row>& info);

// The script a page's web view evaluates to read how wide the #end box is ("100" at its end).
inline constexpr const char* EndWidth = "document.getElementById('end').offsetWidth";

// Registers on `other` what the creatives' server answers as browsers meet it (any origin may
// read its answers and send JSON, after its preflight), and the row's scripts: its libraries and
// the config.js that names `other`'s origin as the creatives' server.
void serve(HttpServer& other, const Row& row);

// A folder with the row's page, its libraries and its config.js naming `other`; the page's path.
std::string folder(const Row& row, const std::string& other);

// The row's page as an ad's markup: its scripts (config.js, its libraries) loaded from `other`,
// so the creative's scripts come from another origin than the ad's page.
std::string markup(const Row& row, const std::string& other);

// What the creatives' server saw, in order, its scripts left out: "METHOD /path|...".
std::string seen(const HttpServer& other);

} // namespace Testing::CreativeRows
