// A page of a frame tree as the web view benchmarks show it: its resources served from memory,
// each answer on a later turn, painted as a phone's web view paints it (320 x 480 at scale 2),
// with what it asked of its view (paints) and of its tree (a stop) kept.
//
//     BenchPages::ShownPage shown(resources, html);
//     const int displays = shown.displays();
//     auto picture = shown.paint();
//     shown.awaitDisplay(displays); // until the page asks for another paint
#pragma once

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/webkit/FrameTreeBudget.h"
#include "platform/webkit/Page.h"
#include "testing/TestPageClient.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace BenchPages {

inline constexpr const char* Base = "http://127.0.0.1/ad/";

// Serves pictures from memory, each answer on a later turn.
class Client final : public TestPageClient {
public:
    bool finished = false;
    int displays = 0;
    void pageDidFinishLoad(WebKit::Page&) override { finished = true; }
    void pageNeedsDisplay(WebKit::Page&) override { ++displays; }
};

// A page of a frame tree showing `html`, loaded; each paint at the phone's 320 x 480, scale 2.
class ShownPage {
public:
    ShownPage(const std::map<std::string, std::string>& resources, const std::string& html)
    {
        m_client.resources = resources;
        WebKit::PageSettings settings;
        settings.viewport = {320, 480};
        settings.devicePixelRatio = 2;
        WebKit::FrameTreeBudget::Tree tree;
        tree.stop = [this](const std::string& reason) { m_stopped = reason; };
        tree.memory = [this] { return m_page ? m_page->memoryBytes() : 0; };
        m_budget = std::make_shared<WebKit::FrameTreeBudget>(settings.limits.tree, std::move(tree));
        m_page = std::make_unique<WebKit::Page>(m_client, settings, m_budget);
        m_page->load(html, std::string(Base) + "page.html");
        Foundation::RunLoop::main().runUntil([&] { return m_client.finished; });
    }
    WebKit::Page& page() { return *m_page; }
    CoreGraphics::Image paint()
    {
        auto context = CoreGraphics::Context::create({320, 480}, 2);
        m_page->paint(*context);
        return context->bitmapImage();
    }
    // Runs the main loop until the page asked for another paint, if it will.
    void awaitDisplay(int before)
    {
        Foundation::RunLoop::main().runUntil([&] { return m_client.displays > before; },
                                             std::chrono::seconds(5));
    }
    int displays() const { return m_client.displays; }
    const std::string& stopped() const { return m_stopped; }

private:
    Client m_client;
    std::string m_stopped;
    std::shared_ptr<WebKit::FrameTreeBudget> m_budget;
    std::unique_ptr<WebKit::Page> m_page;
};

} // namespace BenchPages
