// What the page's interface families ask of the frame that shows the page, each through the page's
// client for that page: whether it is shown (animation frames), a repaint (canvases), leave to play
// (media), a scroll (the window's scrolling), its session's history and sessionStorage, and the
// page's requests (XMLHttpRequest, through their pre-check of another origin). A family that asks
// any of it takes a FrameCalls in its constructor (BindingFamily.h); none holds the page or its
// client itself.
#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/network/URLRequest.h"
#include "platform/webkit/Loader.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace WebKit {

class Page;
class PageClient;
class SessionStorage;

class FrameCalls {
public:
    FrameCalls(PageClient& client, Page& page) : m_client(client), m_page(page) {}

    bool isShown();
    void needsDisplay();
    bool mayPlayMedia();
    void scrollTo(CoreGraphics::Point position);
    std::shared_ptr<SessionStorage> sessionStorage();

    // The session's history (PageClient::pageHistoryLength, pageChangesHistory, pageGoesThroughHistory).
    int historyLength();
    void changeHistory(const std::string& url, const std::string& stateJSON, bool replace);
    void goThroughHistory(int offset);

    // A request of the page's, after the pre-check it needs (CorsPreflight::send and sendNow).
    using Say = std::function<void(const std::string& text)>;
    std::shared_ptr<void> send(const Foundation::URLRequestPtr& request, Say say,
                               std::function<void(LoadedResource)> done);
    LoadedResource sendNow(const Foundation::URLRequestPtr& request, std::chrono::nanoseconds wait,
                           const Say& say);

private:
    PageClient& m_client;
    Page& m_page;
};

} // namespace WebKit
