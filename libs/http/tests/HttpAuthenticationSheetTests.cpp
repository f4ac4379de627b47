// The login sheet on screen: a challenge only the user can answer puts it up over the key
// window, what the user types through the touch driver retries the request against the
// loopback server, NTLM asks for a domain, and Cancel fails the request.
#include "libs/http/HttpAuthenticationSheet.h"

#include "libs/http/HttpRequest.h"
#include "libs/http/tests/HttpRequestTestSupport.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/RunLoop.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "testing/BasicAuth.h"
#include "testing/HttpServer.h"
#include "testing/NtlmAuth.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

using namespace HttpRequestTesting;
using Testing::HttpResponse;
using ServerRequest = Testing::HttpRequest;

namespace {

class LoginSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.on("GET", "/basic",
                  basic.protect([](const ServerRequest&, HttpResponse& w) { w.setBody("welcome"); }));
        server.on("GET", "/ntlm",
                  ntlm.protect([](const ServerRequest&, HttpResponse& w) { w.setBody("in"); }));
        ASSERT_TRUE(server.start());
        HttpAuthenticationSheet::install();
    }
    void TearDown() override { HttpAuthenticationDialog::setPresenter(nullptr); }

    void showWindow(System::DeviceProfile profile)
    {
        System::DeviceProfile::setCurrent(profile);
        window = std::make_shared<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
        window->setRootViewController(std::make_shared<UIKit::ViewController>());
        window->makeKeyAndVisible();
    }
    // Starts a request that asks for the sheet and waits until the sheet is on screen.
    std::shared_ptr<HttpAuthenticationSheet> startAndWaitForSheet(const std::string& path)
    {
        request = HttpRequest::requestWithURL(urlOf(server.url(path)));
        request->setShouldPresentAuthenticationDialog(true);
        request->setDelegate(recorder);
        request->startAsynchronous();
        std::shared_ptr<HttpAuthenticationSheet> sheet;
        Foundation::RunLoop::main().runUntil(
            [&] {
                sheet = shownSheet();
                return sheet && sheet->isViewLoaded() && sheet->usernameField()->isFirstResponder();
            },
            std::chrono::seconds(10));
        return sheet;
    }
    // The sheet presented over the key window's controllers, if any.
    std::shared_ptr<HttpAuthenticationSheet> shownSheet() const
    {
        for (const auto& shown : UIKit::Application::sharedApplication()->windows())
            for (const auto& view : shown->subviews())
                if (auto controller = std::dynamic_pointer_cast<UIKit::ViewController>(view->nextResponder()))
                    if (auto sheet = std::dynamic_pointer_cast<HttpAuthenticationSheet>(
                            controller->presentedViewController()))
                        return sheet;
        return nullptr;
    }
    // Where the table draws the header's caption (the realm), in the window.
    static std::optional<CoreGraphics::Rect> realmCaption(HttpAuthenticationSheet& sheet)
    {
        for (const auto& view : sheet.tableView()->subviews()) {
            Foundation::Dictionary facts;
            view->describe(facts);
            if (facts.get("text").stringValue() != "kelmora" || !facts.contains("textFrame"))
                continue;
            const Foundation::Array& frame = facts.get("textFrame").array();
            return view->convertRectToView({frame[0].doubleValue(), frame[1].doubleValue(),
                                            frame[2].doubleValue(), frame[3].doubleValue()},
                                           nullptr);
        }
        return std::nullopt;
    }
    void typeInto(const std::string& field, const std::string& text)
    {
        ASSERT_TRUE(driver.tapLabel(field).ok) << field;
        auto typed = driver.typeText(text);
        ASSERT_TRUE(typed.ok) << typed.message;
    }
    void snapshot(const std::string& name)
    {
        auto png = UIKit::Painter::screenPNG(window);
        ASSERT_TRUE(png);
        EXPECT_TRUE(
            png->writeToFile(Testing::TestEnvironment::makeTempDir("login-sheet") + "/" + name, true));
    }

    Testing::BasicAuth basic{"kelmora", "user", "secret"};
    Testing::NtlmAuth ntlm{"KELMORA", "user", "secret"};
    Testing::HttpServer server;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<HttpRequest> request;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    UIKit::TouchDriver driver;
};

TEST_F(LoginSheetTest, WhatTheUserTypesIntoTheSheetRetriesTheRequest)
{
    for (bool tablet : {true, false}) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        HttpRequest::clearSession();
        recorder = std::make_shared<Recorder>();
        showWindow(tablet ? System::DeviceProfile::tablet() : System::DeviceProfile::phone());
        auto sheet = startAndWaitForSheet("/basic");
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->modalPresentationStyle(),
                  tablet ? UIKit::ModalPresentationStyleFormSheet : UIKit::ModalPresentationStyleFullScreen);
        auto item = sheet->navigationBar()->topItem();
        EXPECT_EQ(item->title(), "127.0.0.1");
        EXPECT_EQ(item->prompt(), "Login to this secure server.");
        EXPECT_EQ(sheet->navigationBar()->frame().height(), 74) << "the bar makes room for the prompt";
        EXPECT_EQ(sheet->tableView()->frame().minY(), 74);
        auto table = sheet->tableView();
        EXPECT_EQ(table->style(), UIKit::TableViewStyle::Grouped);
        EXPECT_EQ(table->numberOfSections(), 1);
        EXPECT_EQ(table->numberOfRowsInSection(0), 2);
        EXPECT_EQ(sheet->titleForHeaderInSection(*table, 0), "kelmora");
        EXPECT_EQ(sheet->heightForHeaderInSection(*table, 0), tablet ? 54 : 30);
        EXPECT_EQ(sheet->titleForFooterInSection(*table, 0), "Password will be sent in the clear.");
        EXPECT_EQ(sheet->usernameField()->placeholder(), "User");
        EXPECT_TRUE(sheet->passwordField()->isSecureTextEntry());
        EXPECT_EQ(sheet->usernameField()->autocapitalizationType(), UIKit::TextAutocapitalizationType::None);
        EXPECT_EQ(sheet->usernameField()->autocorrectionType(), UIKit::TextAutocorrectionType::No);
        // The realm heads the fields whole, below the bar.
        auto realm = realmCaption(*sheet);
        ASSERT_TRUE(realm);
        CoreGraphics::Rect bar =
            sheet->navigationBar()->convertRectToView(sheet->navigationBar()->bounds(), nullptr);
        CoreGraphics::Rect visibleTable = table->convertRectToView(table->bounds(), nullptr);
        EXPECT_GE(realm->minY(), bar.maxY());
        EXPECT_TRUE(visibleTable.contains(*realm));
        EXPECT_GT(realm->height(), 17);
        snapshot(tablet ? "tablet.png" : "phone.png");

        typeInto("User", "user");
        typeInto("Password", "secret");
        ASSERT_TRUE(driver.tapLabel("Login").ok);
        ASSERT_TRUE(runUntilDone(*recorder));
        EXPECT_EQ(request->responseString(), "welcome");
        EXPECT_EQ(server.lastRequest()->header("Authorization"),
                  Testing::BasicAuth::credentials("user", "secret"));
        EXPECT_TRUE(
            Foundation::RunLoop::main().runUntil([&] { return !shownSheet(); }, std::chrono::seconds(5)))
            << "the sheet has gone";
        EXPECT_FALSE(HttpAuthenticationDialog::dialogOnScreen());
    }
}

TEST_F(LoginSheetTest, AnNTLMChallengeAsksForTheDomainToo)
{
    showWindow(System::DeviceProfile::tablet());
    auto sheet = startAndWaitForSheet("/ntlm");
    ASSERT_TRUE(sheet);
    auto table = sheet->tableView();
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(1), 1);
    EXPECT_EQ(sheet->domainField()->placeholder(), "Domain");
    EXPECT_EQ(sheet->titleForFooterInSection(*table, 0), "");
    EXPECT_EQ(sheet->titleForFooterInSection(*table, 1), "Password will be sent securely.");
    typeInto("User", "user");
    typeInto("Password", "secret");
    typeInto("Domain", "KELMORA");
    ASSERT_TRUE(driver.tapLabel("Login").ok);
    ASSERT_TRUE(runUntilDone(*recorder));
    EXPECT_EQ(request->responseString(), "in") << ntlm.lastFailure();
    EXPECT_EQ(request->domain(), "KELMORA");
}

TEST_F(LoginSheetTest, CancelFailsTheRequestAndTakesTheSheetAway)
{
    showWindow(System::DeviceProfile::phone());
    auto sheet = startAndWaitForSheet("/basic");
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(driver.tapLabel("Cancel").ok);
    ASSERT_TRUE(runUntilDone(*recorder));
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code(), HttpRequestAuthenticationNeededError);
    EXPECT_TRUE(Foundation::RunLoop::main().runUntil([&] { return !shownSheet(); }, std::chrono::seconds(5)));
    EXPECT_EQ(server.requestCount(), 1u);
}

} // namespace
