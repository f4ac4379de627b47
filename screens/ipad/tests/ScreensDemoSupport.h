// Shared by the news and web page screens' tests of both families: a fixture with the family's
// interface launched beside a demo server, the demo catalogue imported as the running
// application imports it (its news handed to the news model), the show titles the news rows
// name, a web state left by earlier requests (a cached copy of a page that is still fresh, a
// cookie) that a web page screen must wipe, a web view's loaded page, and the problem report
// filled in and sent by touch.
#pragma once

#include "app/CatalogueHandOff.h"
#include "app/DataModel.h"
#include "app/ModelsHandOff.h"
#include "app/tests/FamilyLaunchSupport.h"
#include "demo/DemoServer.h"
#include "libs/datastack/DataStack.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/CachedURLResponse.h"
#include "platform/network/HTTPCookieStorage.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/TrustSettings.h"
#include "platform/network/URLCache.h"
#include "platform/network/URLRequest.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/Element.h"
#include "platform/webkit/Layout.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webview/WebView.h"
#include "testing/HttpServer.h"
#include "testing/TestEnvironment.h"
#include "testing/TlsCredentials.h"
#include "toolkit/tests/DemoTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ScreensDemoTesting {

// A device family's interface launched in the key window over the catalogue store, with the
// screens' classes registered and the bundle of this build; a demo server to start.
template <class Family> class FamilyDemoTest : public ::testing::Test {
protected:
    void launch(const System::DeviceProfile& profile, void (*registerClasses)())
    {
        System::DeviceProfile::setCurrent(profile);
        Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);
        registerClasses();
        family = std::make_shared<Family>();
        window = FamilyTesting::launch(family);
        ASSERT_NE(window, nullptr);
        driver.runUntilIdle();
    }
    void TearDown() override
    {
        DeviceFamily::setCurrent(nullptr);
        window.reset();
        family.reset();
        DataStack::cleanUp();
        CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
    }

    Demo::DemoServer demo;
    UIKit::TouchDriver driver;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<Family> family;
};

// Waits for the web view's page to have loaded; its title then.
inline std::string loadedTitle(UIKit::WebView& web)
{
    Foundation::RunLoop::main().runUntil(
        [&] {
            return !web.isLoading() && !web.stringByEvaluatingJavaScriptFromString("document.title").empty();
        },
        std::chrono::seconds(10));
    return web.stringByEvaluatingJavaScriptFromString("document.title");
}

// Writes what the screen shows to `folder`/`name` as a PNG.
inline void writeSnapshot(const std::shared_ptr<UIKit::Window>& window, const std::string& folder,
                          const std::string& name)
{
    auto png = UIKit::Painter::screenPNG(window);
    ASSERT_TRUE(png);
    EXPECT_TRUE(png->writeToFile(folder + "/" + name, true));
}

// A finger on the page's `index`-th `tag` element, near the end of its box (on a label, its
// text), once the page is scrolled so that it shows; false when the page has no such element or
// the touch went to another view (the keyboard over it).
inline bool tapPageElement(UIKit::TouchDriver& driver, UIKit::WebView& web, const char* tag, size_t index)
{
    auto* page = web.mainFrame().page();
    auto found = page ? page->document().elementsByTagName(tag) : std::vector<WebKit::Element*>();
    if (found.size() <= index)
        return false;
    auto& scroller = *web.scrollView();
    if (auto rect = page->layout().frameOf(*found[index]))
        scroller.scrollRectToVisible(*rect, false);
    auto rect = web.rectOfElement(*found[index]);
    if (!rect)
        return false;
    auto tapped = driver.tapPoint(web.convertPointToView({rect->maxX() - 4, rect->midY()}, nullptr));
    for (auto view = tapped.ok ? tapped.view : nullptr; view; view = view->superview())
        if (view.get() == &web)
            return true;
    return false;
}

// Fills in the demo's problem report as a user does — the second answer chosen by a tap on its
// label's text, `comment` typed into the text box — without sending it.
inline void fillProblemReport(UIKit::TouchDriver& driver, UIKit::WebView& web, const std::string& comment)
{
    ASSERT_TRUE(tapPageElement(driver, web, "label", 1));
    ASSERT_TRUE(tapPageElement(driver, web, "textarea", 0));
    auto typed = driver.typeText(comment);
    ASSERT_TRUE(typed.ok) << typed.message;
}

// Sends the filled-in report by its button; the answer page's title once it has loaded.
inline std::string sendProblemReport(UIKit::TouchDriver& driver, UIKit::WebView& web)
{
    auto inputs = web.mainFrame().page()->document().elementsByTagName("input");
    EXPECT_TRUE(tapPageElement(driver, web, "input", inputs.size() - 1)) << "the button";
    Foundation::RunLoop::main().runUntil(
        [&] { return web.stringByEvaluatingJavaScriptFromString("document.title") != "Сообщить о проблеме"; },
        std::chrono::seconds(10));
    return loadedTitle(web);
}

// Starts the demo (4 shows) and runs one catalogue update from it through the shared data
// model, with the application's hand-off: the shows reach the store, the news the news model
// and its badge counters. False when the update did not end.
inline bool importDemoCatalogue(Demo::DemoServer& demo)
{
    DemoTesting::startDemoSite(demo);
    if (!demo.isRunning())
        return false;
    CatalogueHandOff::setSharedHandOff(std::make_shared<ModelsHandOff>());
    auto model = DataModel::sharedModel();
    model->checkForUpdate();
    return model->liteUpdateInProgress() &&
           Foundation::RunLoop::main().runUntil([&] { return !model->liteUpdateInProgress(); },
                                                std::chrono::seconds(30));
}

// The title of the show of each news entry the demo serves, newest first.
inline std::vector<std::string> demoNewsTitles(const Demo::DemoServer& demo)
{
    std::map<int64_t, std::string> titles;
    for (const auto& show : demo.catalogue().shows())
        titles[show.id] = show.title;
    std::vector<std::string> out;
    for (const auto& item : demo.catalogue().news(0))
        out.push_back(titles.at(item.showId));
    return out;
}

// The problem report's address of a show, as the show pages build it on the server's base.
inline std::string reportAddress(const Demo::DemoServer& demo, int64_t showId)
{
    return demo.addresses().baseURL + "/api/kelmora/report_problem/?type=tv&id=" + std::to_string(showId) +
           "&version=1.0";
}

// What earlier requests left: a fresh cached copy of the page at the address (in memory and on
// disk; it would be served instead of the server's page) and a cookie, in a shared cache of the
// launch's capacities.
inline void leaveEarlierWebState(const std::string& address)
{
    Foundation::URLCache::setSharedURLCache(
        Foundation::URLCache::create(Foundation::URLCache::DefaultMemoryCapacity,
                                     Foundation::URLCache::DefaultDiskCapacity, std::nullopt));
    auto url = *Foundation::URL::fromString(address);
    auto response = std::make_shared<Foundation::HTTPURLResponse>(
        url, 200, "HTTP/1.1",
        Foundation::Dictionary{{"Content-Type", "text/html; charset=utf-8"},
                               {"Cache-Control", "max-age=3600"}});
    const std::string stale =
        "<html><head><title>Старая копия</title></head><body>Старая копия</body></html>";
    Foundation::URLCache::sharedURLCache()->storeCachedResponse(
        std::make_shared<Foundation::CachedURLResponse>(
            response, Foundation::Data(std::vector<uint8_t>(stale.begin(), stale.end()))),
        *Foundation::URLRequest::requestWithURL(url));
    Foundation::HTTPCookieStorage::sharedHTTPCookieStorage().setCookie(
        Foundation::HTTPCookie::cookieWithProperties(
            Foundation::Dictionary{{"Name", "session"}, {"Value", "1"}, {"OriginURL", address}}));
    ASSERT_TRUE(Foundation::URLCache::sharedURLCache()->cachedResponseForRequest(
        *Foundation::URLRequest::requestWithURL(url)));
    ASSERT_GT(Foundation::URLCache::sharedURLCache()->currentDiskUsage(), 0u);
    ASSERT_EQ(Foundation::HTTPCookieStorage::sharedHTTPCookieStorage().cookies().size(), 1u);
}

// Pages that cannot be had: an address on 127.0.0.1 where nothing listens any more, and a
// server whose certificate nobody trusts (the TLS handshake is refused).
class UnreachablePages {
public:
    UnreachablePages()
        : m_untrusted(Testing::TlsCredentials::generate(Testing::TestEnvironment::makeTempDir("untrusted"))
                          .untrustedServerTls())
    {
        Testing::HttpServer closed;
        EXPECT_TRUE(closed.start());
        m_closedURL = closed.url("/report");
        closed.stop();
        EXPECT_TRUE(m_untrusted.start());
        m_untrusted.on("GET", "/report", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody("<html><head><title>Untrusted</title></head></html>", "text/html");
        });
    }
    // (what it is, its address)
    std::vector<std::pair<std::string, std::string>> addresses() const
    {
        return {{"closed port", m_closedURL}, {"untrusted certificate", m_untrusted.url("/report")}};
    }

private:
    std::string m_closedURL;
    Testing::HttpServer m_untrusted;
};

// Whether a screen's failed page was shown as one: within 10 seconds the application's
// network-error alert is up (once) and the screen's spinner has stopped. The alert is closed.
inline bool failureShown(const std::shared_ptr<UIKit::ActivityIndicatorView>& spinner)
{
    Foundation::RunLoop::main().runUntil([] { return !UIKit::AlertView::visibleAlerts().empty(); },
                                         std::chrono::seconds(10));
    Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(200));
    auto alerts = UIKit::AlertView::visibleAlerts();
    for (const auto& alert : alerts)
        alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
    EXPECT_EQ(alerts.size(), 1u) << "one alert";
    EXPECT_FALSE(spinner->isAnimating()) << "the spinner stopped";
    if (alerts.size() != 1 || spinner->isAnimating())
        return false;
    EXPECT_EQ(alerts.front()->message(),
              Foundation::Bundle::mainBundle()->localizedString("ErrorMessage", "", ""));
    return true;
}

// Nothing of the earlier web state is left anywhere in the process: the shared cache keeps
// nothing and answers nothing, its files are gone, no cookie is stored.
inline void expectWebStateWiped(const std::string& address)
{
    auto cache = Foundation::URLCache::sharedURLCache();
    EXPECT_EQ(cache->memoryCapacity(), 0u);
    EXPECT_EQ(cache->diskCapacity(), 0u);
    EXPECT_FALSE(cache->cachedResponseForRequest(
        *Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(address))));
    std::error_code error;
    size_t files = 0;
    for (std::filesystem::directory_iterator it(cache->diskPath(), error), end; !error && it != end;
         it.increment(error))
        ++files;
    EXPECT_EQ(files, 0u) << "the cached answers' files";
    EXPECT_TRUE(Foundation::HTTPCookieStorage::sharedHTTPCookieStorage().cookies().empty());
}

} // namespace ScreensDemoTesting
