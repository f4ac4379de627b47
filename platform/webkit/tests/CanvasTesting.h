// A page alone for the canvas tests: its document and pictures come from files (the tests' pages
// folder, or any folder given), every other address answers nothing; the page loads on the
// manual clock and runs until its load event and a second of its timers.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/URL.h"
#include "platform/webkit/Page.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <string>

namespace CanvasTesting {

struct FileClient : WebKit::PageClient {
    int displays = 0;
    void pageRequestsNavigation(WebKit::Page&, const std::string&, WebKit::NavigationType, bool,
                                bool) override
    {
    }
    void pageRequestsFrameLoad(WebKit::Page&, WebKit::Element&, const std::string&) override {}
    void pageFetches(WebKit::Page&, const std::string& url,
                     std::function<void(std::optional<std::string>)> done) override
    {
        auto address = Foundation::URL::fromString(url);
        if (!address || !address->isFileURL()) {
            done(std::nullopt);
            return;
        }
        auto bytes = Foundation::Data::contentsOfFile(address->path());
        done(bytes ? std::optional<std::string>(bytes->toString()) : std::nullopt);
    }
    void pageNeedsDisplay(WebKit::Page&) override { ++displays; }
};

// A page's settings for drawing pages: their drawing (tens of canvases at once) takes its time
// under the sanitizers on a busy machine.
inline WebKit::PageSettings patientSettings()
{
    WebKit::PageSettings settings;
    settings.limits.script.seconds = 30;
    return settings;
}

inline std::string pagePath(const std::string& name)
{
    std::string path = KELMORA_WEBKIT_TEST_PAGES;
    path += '/';
    path += name;
    return path;
}

// Loads the file at `path` into `page` and runs it until loaded and a second of timers has gone.
inline void loadFile(WebKit::Page& page, Testing::ManualClock& clock, const std::string& path)
{
    auto html = Foundation::Data::contentsOfFile(path);
    ASSERT_TRUE(html) << path;
    page.load(html->toString(), Foundation::URL::fileURLWithPath(path).absoluteString());
    for (int turn = 0; turn < 100 && page.isLoading(); ++turn)
        clock.advanceAndRun(0.05);
    clock.advanceAndRun(1);
    ASSERT_FALSE(page.isLoading());
}

} // namespace CanvasTesting
