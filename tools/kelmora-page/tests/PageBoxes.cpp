#include "PageBoxes.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/JSONSerialization.h"
#include "testing/ChildProcess.h"
#include "testing/TestEnvironment.h"

#include <cmath>
#include <sstream>

namespace PageTesting {

namespace {

int s_runs = 0;

std::string readFile(const std::string& path)
{
    auto bytes = Foundation::Data::contentsOfFile(path);
    return bytes ? bytes->toString() : std::string();
}

std::string describe(const Box& box)
{
    std::ostringstream text;
    text << box.id << " " << box.x << "," << box.y << " " << box.width << "x" << box.height;
    return text.str();
}

} // namespace

PageRun runPage(const std::vector<std::string>& arguments,
                const std::optional<std::vector<std::string>>& environment)
{
    std::string folder = Testing::TestEnvironment::makeTempDir("page-run-" + std::to_string(s_runs++));
    std::vector<std::string> all{KELMORA_PAGE};
    all.insert(all.end(), arguments.begin(), arguments.end());
    Testing::ChildOptions options;
    options.out = folder + "/out";
    options.err = folder + "/err";
    options.environment = environment;
    Testing::ChildProcess process(all, options);
    PageRun run;
    if (!process.started())
        return run;
    run.status = process.finish(std::chrono::seconds(60)).status;
    run.out = readFile(options.out);
    run.err = readFile(options.err);
    return run;
}

std::string fixture(const std::string& name)
{
    return std::string(KELMORA_PAGE_FIXTURES).append("/").append(name);
}

testing::AssertionResult boxesMatch(const std::string& page, int width, int height,
                                    const std::vector<Box>& expected, double tolerance)
{
    auto near = [tolerance](double a, double b) { return std::abs(a - b) < tolerance; };
    std::string path = page.find('/') == std::string::npos ? fixture(page) : page;
    PageRun run =
        runPage({path, "--boxes", "--width", std::to_string(width), "--height", std::to_string(height)});
    if (run.status != 0)
        return testing::AssertionFailure() << "kelmora-page ended with " << run.status << ": " << run.err;

    std::vector<Box> got;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        Foundation::ErrorPtr error;
        auto value =
            Foundation::JSONSerialization::JSONObjectWithData(Foundation::Data::fromString(line), 0, &error);
        if (!value || !value->isDictionary())
            return testing::AssertionFailure() << "not a JSON object: " << line;
        const auto& fields = value->dictionary();
        got.push_back({fields.get("id").stringValue(), fields.get("x").doubleValue(),
                       fields.get("y").doubleValue(), fields.get("width").doubleValue(),
                       fields.get("height").doubleValue()});
    }

    std::ostringstream differences;
    for (size_t i = 0; i < std::max(got.size(), expected.size()); ++i) {
        const Box* want = i < expected.size() ? &expected[i] : nullptr;
        const Box* have = i < got.size() ? &got[i] : nullptr;
        if (want && have && want->id == have->id && near(want->x, have->x) && near(want->y, have->y) &&
            near(want->width, have->width) && near(want->height, have->height))
            continue;
        differences << "\n  expected " << (want ? describe(*want) : "nothing") << ", laid out "
                    << (have ? describe(*have) : "nothing");
    }
    if (!differences.str().empty())
        return testing::AssertionFailure()
               << page << " at " << width << "x" << height << ":" << differences.str();
    return testing::AssertionSuccess();
}

} // namespace PageTesting
