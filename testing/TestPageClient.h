// The page's client most of the page host's tests and benchmarks need: navigations and frame
// loads go nowhere, a fetch is answered on a later turn of the main loop with the body
// `resources` holds for its address (nothing for any other), and the console's lines are kept as
// "level: text". A test derives from it for whatever else it watches or answers.
#pragma once

#include "platform/foundation/Dispatch.h"
#include "platform/webkit/Page.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TestPageClient : WebKit::PageClient {
    std::map<std::string, std::string> resources;
    std::vector<std::string> console;

    void pageRequestsNavigation(WebKit::Page&, const std::string&, WebKit::NavigationType, bool,
                                bool) override
    {
    }
    void pageRequestsFrameLoad(WebKit::Page&, WebKit::Element&, const std::string&) override {}
    void pageFetches(WebKit::Page&, const std::string& url,
                     std::function<void(std::optional<std::string>)> done) override
    {
        auto it = resources.find(url);
        auto body = it == resources.end() ? std::nullopt : std::optional<std::string>(it->second);
        Dispatch::Queue::main().async([done = std::move(done), body] { done(body); });
    }
    void pageConsoleMessage(WebKit::Page&, std::string_view level, std::string_view text) override
    {
        console.push_back(std::string(level) + ": " + std::string(text));
    }
};
