// What the ad view's tests share: a phone with the application's window, a loopback server that
// answers creatives, a controller configured the way its creation leaves it (type, reload,
// sizes, the two pasteboards with a handshake made just now, the CadrelleAd), a delegate that
// records the callbacks, and the manual clock.
#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/SavedPhotosAlbum.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/ScriptLiteral.h"
#include "sdk/cadrelle/CadrelleAd.h"
#include "sdk/cadrelle/CdAdView.h"
#include "sdk/cadrelle/CdAdViewController.h"
#include "testing/HttpServer.h"
#include "testing/ManualClock.h"
#include "testing/RunningTime.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Sets the fields the controller's creation and handshake would set.
struct CdAdViewControllerTestAccess {
    struct Setup {
        CdAdType type = CdAdTypeBanner;
        int reload = 20;
        CoreGraphics::Rect slot{0, 430, 320, 50};
        double requiredWidth = 0;
        double requiredHeight = 0;
    };

    static std::shared_ptr<CdAdViewController> make(const Setup& setup,
                                                    const std::shared_ptr<CadrelleAd>& root)
    {
        auto controller = Foundation::Object::create<CdAdViewController>();
        controller->m_cdAdType = setup.type;
        controller->m_cdReload = setup.reload;
        controller->m_requiredWidth = setup.requiredWidth;
        controller->m_requiredHeight = setup.requiredHeight;
        controller->m_iPad =
            UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Pad;
        controller->m_rootView = root;
        controller->m_align = 8;
        controller->m_cid = "c-old";
        controller->m_cdPasteboard = UIKit::Pasteboard::pasteboardWithName("cadrellePB", true);
        controller->m_cdPasteboard->setPersistent(true);
        if (controller->m_cdPasteboard->numberOfItems() == 0)
            controller->m_cdPasteboard->setItems({Foundation::Dictionary{{"cadrelleCid", "c-old"}}});
        // A handshake made just now: the daily check sends nothing.
        controller->m_appPasteboard = UIKit::Pasteboard::pasteboardWithName("kelmora.test.42", true);
        controller->m_appPasteboard->setPersistent(true);
        controller->m_appPasteboard->setItems({Foundation::Dictionary{
            {"cpdRequestTime", Foundation::format("%0.0f", Foundation::Date::now().timeIntervalSince1970())},
            {"installed", "true"}}});
        return controller;
    }
};

namespace CdAdViewTesting {

using namespace Foundation;

constexpr auto Wait = std::chrono::seconds(10);

class Events : public CadrelleAdDelegate {
public:
    void CdAdReceived() override { names.push_back("CdAdReceived"); }
    void CdDefaultAdReceived() override { names.push_back("CdDefaultAdReceived"); }
    void CdAdFailed() override { names.push_back("CdAdFailed"); }
    void CdAdClicked() override { names.push_back("CdAdClicked"); }
    void CdAppShouldResume() override { names.push_back("CdAppShouldResume"); }
    void CdDismissScreen() override { names.push_back("CdDismissScreen"); }
    std::vector<std::string> names;
};

// A creative as the network answers it: an HTML fragment with its page functions.
struct Creative {
    std::string error = "OK";
    std::string width = "320";
    std::string height = "50";
    std::string cid = "c-page";
    std::string body = "<p>Сериалы без рекламы</p>";
};

inline std::string creative(const Creative& c)
{
    auto answer = [](const char* name, const std::string& value) {
        return std::string("function ") + name + "() { return " + WebKit::scriptLiteral(value) + "; }\n";
    };
    return c.body + "<script>\n" + answer("GetCdError", c.error) + answer("GetCdAdWidth", c.width) +
           answer("GetCdAdHeight", c.height) + answer("GetCdCid", c.cid) + "</script>";
}

// A parameter value as the page's scripts send it: UTF-8, every byte but letters and digits
// escaped.
inline std::string escaped(std::string_view text)
{
    std::string out;
    for (unsigned char c : text)
        out += std::isalnum(c) ? std::string(1, char(c)) : format("%%%02X", c);
    return out;
}

// The pictures in the device's album.
inline size_t albumSize()
{
    std::error_code error;
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(UIKit::savedPhotosDirectory(), error))
        ++count;
    return count;
}

struct Ad {
    std::shared_ptr<CadrelleAd> ad;
    std::shared_ptr<CdAdViewController> controller;
};

class CdAdViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        ASSERT_TRUE(server.start());
        window = Object::create<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
        window->makeKeyAndVisible();
    }

    static std::shared_ptr<UIKit::Application> application()
    {
        return UIKit::Application::sharedApplication();
    }

    void serve(const std::string& path, const std::string& page)
    {
        server.on("GET", path, [page](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody(page, "text/html; charset=utf-8");
        });
    }

    // An ad as the controller's start step leaves it: a banner's view in its CadrelleAd in the
    // application's window, a full-screen ad's view in the kit's window. The start step loads
    // nothing here (no request address); the tests load the creative they want.
    Ad makeAd(const CdAdViewControllerTestAccess::Setup& setup)
    {
        Ad made;
        made.ad = Object::create<CadrelleAd>(setup.slot);
        made.ad->setDelegate(events);
        if (setup.type != CdAdTypeFullScreen)
            (slotParent ? slotParent : window)->addSubview(made.ad);
        made.controller = CdAdViewControllerTestAccess::make(setup, made.ad);
        made.controller->initAd();
        return made;
    }

    void load(const std::shared_ptr<CdAdView>& view, const std::string& path)
    {
        ASSERT_TRUE(view);
        view->loadUrl(URL::fromString(server.url(path)));
    }

    // The ready sequence has run: it shows the web view. Waited for in the main thread's running
    // time, as the page's script time limit counts it.
    static bool readyRan(const std::shared_ptr<CdAdView>& view)
    {
        return view && Testing::runUntilWithinRunningTime(
                           [&] { return view->cdWebView() && !view->cdWebView()->isHidden(); }, Wait);
    }

    Testing::HttpRequest request(const std::string& path) const
    {
        for (const auto& r : server.requests())
            if (r.path == path)
                return r;
        return {};
    }

    static std::string sharedCid()
    {
        auto board = UIKit::Pasteboard::pasteboardWithName("cadrellePB", false);
        if (!board || board->numberOfItems() == 0)
            return {};
        const Array items = board->items();
        const Value& value = items[0].dictionary()["cadrelleCid"];
        return value.isData() ? value.data().toString() : value.stringValue();
    }

    Testing::ManualClock clock;
    Testing::HttpServer server;
    std::shared_ptr<UIKit::Window> window;
    // Where makeAd puts a banner (the window when none).
    std::shared_ptr<UIKit::View> slotParent;
    std::shared_ptr<Events> events = std::make_shared<Events>();
};

} // namespace CdAdViewTesting
