// localStorage and sessionStorage across web views loading pages from loopback servers (a second one
// is another origin): an origin's localStorage is the same in every web view and its changes are
// heard in the others; a web view's sessionStorage lives with it, shared by its frames of the origin
// and found again by its next page, never by another web view; another origin sees neither. The
// application's localStorage is kept in its Library and written when the application leaves.
#include "platform/webview/WebView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/uikit/Application.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/LocalStorage.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/WebFrame.h"

#include "testing/HttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

using namespace std::chrono_literals;

namespace StorageViewTesting {

void htmlAt(Testing::HttpServer& server, const std::string& path, const std::string& body)
{
    server.on("GET", path, [body](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody("<html><body>" + body + "</body></html>", "text/html");
    });
}

std::shared_ptr<UIKit::WebView> shown(const std::string& url)
{
    auto web = Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 320, 100});
    web->loadRequest(Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(url)));
    EXPECT_TRUE(Foundation::RunLoop::main().runUntil(
        [&] {
            return web->mainFrame().page() && web->mainFrame().page()->document().url() == url &&
                   !web->isLoading();
        },
        10s));
    return web;
}

std::string inFrame(WebKit::WebFrame& frame, const std::string& source)
{
    auto outcome = frame.evaluateScript(source);
    EXPECT_TRUE(outcome.ok) << source << ": " << outcome.error;
    return outcome.value;
}

TEST(WebViewStorage, LocalStorageIsTheOriginsEverywhereAndSessionStorageTheWebViews)
{
    Testing::HttpServer server, other;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(other.start());
    const std::string read = "<script>function items() { try { return [localStorage.getItem('l'), "
                             "sessionStorage.getItem('s')].join() } catch (e) { return e.name } }"
                             "var heard = []; addEventListener('storage', function (e) {"
                             " heard.push(e.key + '=' + e.newValue) }); items();</script>";
    htmlAt(server, "/one", read + "<script>localStorage.l = 'local'; sessionStorage.s = 'session';</script>");
    htmlAt(server, "/two", read);
    htmlAt(server, "/framing",
           read + "<iframe src=/two></iframe><iframe src=" + other.url("/two") + "></iframe>");
    htmlAt(other, "/two", read);

    auto first = shown(server.url("/one"));
    auto second = shown(server.url("/two"));
    auto stranger = shown(other.url("/two"));
    EXPECT_EQ(inFrame(second->mainFrame(), "items()"), "local,");
    EXPECT_EQ(inFrame(stranger->mainFrame(), "items()"), ",");

    // A change in one web view is heard in the other's page of the origin, not by another origin.
    inFrame(first->mainFrame(), "localStorage.l = 'changed'; sessionStorage.s = 'again'");
    EXPECT_TRUE(Foundation::RunLoop::main().runUntil(
        [&] { return inFrame(second->mainFrame(), "heard.join()") == "l=changed"; }, 5s));
    EXPECT_EQ(inFrame(stranger->mainFrame(), "heard.length"), "0");

    // The first web view's next page finds its session; its frames of the origin share it.
    first->loadRequest(
        Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(server.url("/framing"))));
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
        [&] { return first->mainFrame().childFrames().size() == 2 && !first->isLoading(); }, 10s));
    EXPECT_EQ(inFrame(first->mainFrame(), "items()"), "changed,again");
    auto frames = first->mainFrame().childFrames();
    EXPECT_EQ(inFrame(*frames[0], "items()"), "changed,again");
    EXPECT_EQ(inFrame(*frames[1], "items()"), ",");
    inFrame(*frames[0], "sessionStorage.setItem('s', 'from the frame')");
    EXPECT_TRUE(Foundation::RunLoop::main().runUntil(
        [&] { return inFrame(first->mainFrame(), "heard.join()") == "s=from the frame"; }, 5s));
    EXPECT_EQ(inFrame(second->mainFrame(), "items()"), "changed,");
}

// A page's localStorage is kept in the application's Library, and what it changed is written at
// once when the application goes to the background or terminates, not a moment later (the
// application may be gone by then).
TEST(WebViewStorage, LocalStorageIsWrittenInTheLibraryWhenTheApplicationLeaves)
{
    Testing::HttpServer server;
    ASSERT_TRUE(server.start());
    htmlAt(server, "/page", "<script>localStorage.l = 'loaded'</script>");
    auto web = shown(server.url("/page"));
    const std::string folder = Foundation::Sandbox::libraryDirectory() + "/WebKit/LocalStorage";
    const auto origin = *Foundation::URL::fromString(server.url("/"));
    EXPECT_EQ(WebKit::LocalStorage::shared().filePath(origin)->rfind(folder + "/", 0), 0u);
    for (const char* leaving :
         {UIKit::ApplicationDidEnterBackgroundNotification, UIKit::ApplicationWillTerminateNotification}) {
        inFrame(web->mainFrame(), std::string("localStorage.l = '") + leaving + "'");
        Foundation::NotificationCenter::defaultCenter().post(leaving);
        // Read as the application's next launch reads it, without a turn of the loop meanwhile.
        auto kept = WebKit::LocalStorage(folder).area(origin);
        ASSERT_TRUE(kept && kept->item("l")) << leaving;
        EXPECT_EQ(*kept->item("l"), leaving);
    }
}

} // namespace StorageViewTesting
