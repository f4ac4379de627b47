#include "tools/kelmora-page/PageTool.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/MainLoopDriving.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/ProcessorWait.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Context.h"
#include "platform/network/URLRequest.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/Element.h"
#include "platform/webkit/Layout.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webview/WebView.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <ostream>

namespace PageTool {

namespace {

using namespace std::chrono_literals;

// Beyond this a picture of the view is more than the platform's image contexts hold.
constexpr int MaximumSide = 4096;
// A page whose load has not ended by then is reported as it stands; the page's own loads are
// bounded well within it. Both waits are the main thread's running time (the time that passes less
// what it waits for a processor), as the page's script time counts: on a busy machine the page
// gets as long as on a quiet one.
constexpr auto LoadWait = 10s;
// How long the page's timers may run once it has loaded, unless --for says.
constexpr auto QuietWait = 1s;
// How many paints the boxes and the picture wait through for what they ask to be read or drawn off
// the main thread.
constexpr int SettlingPaints = 4;
// Longer than anyone looks at a page, short enough to count in nanoseconds without overflow.
constexpr double MaximumSeconds = 1e9;
// The latest moment --at takes, in seconds: the clock moved by hand stops at every timer on the
// way, an hour of a page's intervals is already some hundred thousand stops.
constexpr double LatestMoment = 3600;

// Runs the main loop until `done` or until `limit` of the main thread's running time has passed.
void runUntil(const std::function<bool()>& done, std::chrono::nanoseconds limit)
{
    auto& loop = Foundation::RunLoop::main();
    const auto began = std::chrono::steady_clock::now();
    const auto waited = Foundation::processorWait();
    auto running = [&] {
        return std::chrono::steady_clock::now() - began - (Foundation::processorWait() - waited);
    };
    while (!done() && running() < limit)
        loop.runUntil(done, std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::clamp<std::chrono::nanoseconds>(limit - running(), 1ms, 100ms)));
}

std::optional<int> side(const std::string& text)
{
    int value = 0;
    auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failed != std::errc() || end != text.data() + text.size() || value < 1 || value > MaximumSide)
        return std::nullopt;
    return value;
}

std::optional<double> seconds(const std::string& text)
{
    double value = 0;
    auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || failed != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
        value < 0 || value > MaximumSeconds)
        return std::nullopt;
    return value;
}

// Whole numbers are written as integers, others as the shortest real that reads back.
Foundation::Value number(CoreGraphics::Float value)
{
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return Foundation::Value(int64_t(value));
    return Foundation::Value(double(value));
}

// Tells whether the main page's load failed.
struct LoadWatcher : UIKit::WebViewDelegate {
    Foundation::ErrorPtr error;
    void webViewDidFailLoadWithError(UIKit::WebView&, const Foundation::ErrorPtr& failure) override
    {
        error = failure;
    }
};

void printBoxes(WebKit::Page& page, std::ostream& out)
{
    const WebKit::Layout& layout = page.layout();
    page.document().forEachInclusive([&](WebKit::Node& node) {
        if (!node.isElement())
            return true;
        auto& element = static_cast<WebKit::Element&>(node);
        std::optional<std::string> id = element.attribute("id");
        if (!id)
            return true;
        // An element that takes no room has the empty box at the origin, as browsers answer.
        CoreGraphics::Rect box = layout.frameOf(element).value_or(CoreGraphics::Rect{});
        Foundation::Dictionary line;
        line.set("id", *id);
        line.set("x", number(box.origin.x));
        line.set("y", number(box.origin.y));
        line.set("width", number(box.size.width));
        line.set("height", number(box.size.height));
        Foundation::ErrorPtr error;
        if (auto bytes =
                Foundation::JSONSerialization::dataWithJSONObject(Foundation::Value(line), 0, &error))
            out << bytes->toString() << "\n";
        return true;
    });
}

// How many elements the page has, and how many of them have an id.
std::pair<int, int> elementCounts(WebKit::Page& page)
{
    int elements = 0, identified = 0;
    page.document().forEachInclusive([&](WebKit::Node& node) {
        if (node.isElement()) {
            ++elements;
            if (static_cast<WebKit::Element&>(node).attribute("id"))
                ++identified;
        }
        return true;
    });
    return {elements, identified};
}

} // namespace

std::string usage()
{
    return "usage: kelmora-page FILE.html [--width W --height H] [--for SECONDS | --at SECONDS]\n"
           "                    [--snapshot OUT.png] [--boxes]\n"
           "  Loads the page into a web view of W x H CSS pixels (320 x 480 unless given), its\n"
           "  base the file's folder; runs its scripts, and its timers until the page is quiet\n"
           "  or a second has passed; then lays it out and paints it.\n"
           "  --width W, --height H  the web view's size, 1 to 4096 pixels\n"
           "  --for SECONDS          runs the page's timers and animation frames that long once it\n"
           "                         has loaded (quiet or not), instead of until it is quiet\n"
           "  --snapshot OUT.png     writes the web view's picture (W x H pixels, scale 1)\n"
           "  --at SECONDS           runs the page on a clock moved by hand instead: once it has\n"
           "                         loaded and been shown, the clock goes on SECONDS (0 to 3600;\n"
           "                         its timers run at their times on the way), and the page is\n"
           "                         reported as it stands at that moment\n"
           "  --boxes                prints each element that has an id, in document order, as\n"
           "                         {\"id\":…,\"x\":…,\"y\":…,\"width\":…,\"height\":…}: its border\n"
           "                         box in CSS pixels from the page's origin\n"
           "  Without --boxes it prints one line: the page's size and elements, and where its\n"
           "  picture went.\n"
           "  --help                 prints this text\n";
}

std::optional<Options> parse(const std::vector<std::string>& arguments, std::string* error)
{
    auto wrong = [&](const std::string& message) -> std::optional<Options> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    Options options;
    bool haveFile = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--help") {
            options.help = true;
        } else if (a == "--boxes") {
            options.boxes = true;
        } else if (a == "--width" || a == "--height" || a == "--snapshot" || a == "--for" || a == "--at") {
            if (i + 1 >= arguments.size())
                return wrong(a + " needs a value");
            const std::string& value = arguments[++i];
            if (a == "--at") {
                options.at = seconds(value);
                if (!options.at || *options.at > LatestMoment)
                    return wrong(a + " \"" + value + "\": not a number of seconds from 0 to " +
                                 Foundation::format("%.0f", LatestMoment));
            } else if (a == "--snapshot") {
                if (value.empty())
                    return wrong("--snapshot \"\": the picture's file name is empty");
                options.snapshot = value;
            } else if (a == "--for") {
                options.runFor = seconds(value);
                if (!options.runFor)
                    return wrong(a + " \"" + value + "\": not a number of seconds from 0 to " +
                                 Foundation::format("%.0f", MaximumSeconds));
            } else if (auto pixels = side(value)) {
                (a == "--width" ? options.width : options.height) = *pixels;
            } else {
                return wrong(a + " \"" + value + "\": a whole number of pixels from 1 to " +
                             std::to_string(MaximumSide));
            }
        } else if (a.starts_with("--")) {
            return wrong("\"" + a + "\": unknown option");
        } else if (haveFile) {
            return wrong("\"" + a + "\": one page at a time (the page is \"" + options.file + "\")");
        } else {
            options.file = a;
            haveFile = true;
        }
    }
    if (!haveFile && !options.help)
        return wrong("no page file given");
    if (options.at && options.runFor)
        return wrong("--for and --at do not go together: the one runs the real clock, the other moves "
                     "a clock by hand");
    return options;
}

int run(const Options& options, std::ostream& out, std::ostream& err)
{
    std::error_code failure;
    if (!std::filesystem::is_regular_file(options.file, failure)) {
        err << "kelmora-page: \"" << options.file << "\": no such file\n";
        return 2;
    }
    std::string path = std::filesystem::absolute(options.file, failure).string();
    // A clock moved by hand for --at, from before anything of the page starts until the end.
    struct ManualClock {
        explicit ManualClock(bool used) : used(used)
        {
            if (used)
                Foundation::Clock::installManual();
        }
        ~ManualClock()
        {
            if (used)
                Foundation::Clock::uninstallManual();
        }
        bool used;
    } clock(options.at.has_value());

    CoreGraphics::Rect frame{0, 0, CoreGraphics::Float(options.width), CoreGraphics::Float(options.height)};
    auto window = std::make_shared<UIKit::Window>(frame);
    // Shown, as the application's web views are: a hidden page gets no animation frames.
    window->setHidden(false);
    auto web = Foundation::Object::create<UIKit::WebView>(frame);
    auto watcher = std::make_shared<LoadWatcher>();
    web->setDelegate(watcher);
    window->addSubview(web);
    web->loadRequest(Foundation::URLRequest::requestWithURL(Foundation::URL::fileURLWithPath(path)));

    runUntil([&] { return !web->isLoading(); }, LoadWait);
    if (options.at) {
        // Shown once as it loaded (its animated pictures begin then), then on to the moment.
        window->layoutIfNeeded();
        if (auto shown = CoreGraphics::Context::create(frame.size, 1, true))
            UIKit::Painter::paintView(shown, *web);
        Foundation::advanceManualClockAndRun(*options.at);
    } else if (options.runFor) {
        runUntil([] { return false; }, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                           std::chrono::duration<double>(*options.runFor)));
    } else {
        runUntil(
            [&] {
                WebKit::Page* page = web->mainFrame().page();
                return !page || page->isQuiet();
            },
            QuietWait);
    }
    WebKit::Page* page = web->mainFrame().page();
    if (watcher->error || !page) {
        err << "kelmora-page: \"" << options.file << "\" did not load"
            << (watcher->error ? ": " + watcher->error->localizedDescription() : std::string()) << "\n";
        return 1;
    }
    window->layoutIfNeeded();

    auto paint = [&] {
        auto context = CoreGraphics::Context::create(frame.size, 1, true);
        if (context)
            UIKit::Painter::paintView(context, *web);
        return context;
    };
    auto context = paint();
    // An SVG document is read off the main thread once a layout meets it (an inline <svg>: its size
    // may come with it) and drawn there once a paint shows it, and what it gives comes on a later
    // turn: the boxes and the picture are taken once what the layouts and paints asked for is
    // there, as a browser's are once its pictures are decoded. What came may ask for more (a box
    // laid out anew).
    for (int round = 0; round < SettlingPaints && context && page->picturesUnderWay(); ++round) {
        runUntil([&] { return !page->picturesUnderWay(); }, LoadWait);
        window->layoutIfNeeded();
        context = paint();
    }

    if (options.boxes)
        printBoxes(*page, out);
    if (!options.snapshot.empty()) {
        std::optional<Foundation::Data> png;
        if (context)
            png = context->pngData();
        if (!png || !png->writeToFile(options.snapshot, true)) {
            err << "kelmora-page: could not write the picture \"" << options.snapshot << "\"\n";
            return 1;
        }
    }
    // Without the boxes, which are the output, one line says what was done.
    if (!options.boxes) {
        auto [elements, identified] = elementCounts(*page);
        out << "kelmora-page: " << options.file << " laid out at " << options.width << "x" << options.height
            << ": " << elements << " elements, " << identified << " with an id; "
            << (options.snapshot.empty() ? "--boxes prints their boxes, --snapshot OUT.png its picture"
                                         : "its picture is in " + options.snapshot)
            << "\n";
    }
    return 0;
}

} // namespace PageTool
