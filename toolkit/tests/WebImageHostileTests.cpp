// Hostile answers for image addresses, served from a loopback server: a body that never ends,
// one that announces more than the downloader takes, picture bombs (small as bytes, huge as
// pixels; whole or cut short), and a page of tiles full of bombs at once. Each ends as bytes
// that make no image end — the placeholder stays and the address joins the failed list — and
// the process's peak memory stays within tens of megabytes.
#include "platform/uikit/ImageView.h"
#include "testing/HostileImages.h"
#include "testing/MemoryPeak.h"
#include "toolkit/images/RemoteImage.h"
#include "toolkit/images/WebImageManager.h"
#include "toolkit/tests/WebImageTestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace WebImageTesting;
using namespace std::chrono_literals;
using Testing::HostileImages;
using Testing::HttpResponse;

namespace {

// Bigger than anything a test could hold: the body only ends when the client goes away.
constexpr uint64_t kEndless = uint64_t(1) << 40;

// Serves fixed bodies by path, and the endless ones.
class HostileServer : public ImageServer {
public:
    HostileServer()
    {
        server().onPrefix("GET", "/endless/", [](const Testing::HttpRequest&, HttpResponse& w) {
            w.setGeneratedBody(kEndless, HttpResponse::patternGenerator(), "image/png");
            w.setChunked(); // no length announced: only the bytes tell
        });
        server().onPrefix("GET", "/announced/", [](const Testing::HttpRequest&, HttpResponse& w) {
            w.setGeneratedBody(kEndless, HttpResponse::patternGenerator(), "image/png");
        });
        server().onPrefix("GET", "/bodies/", [this](const Testing::HttpRequest& request, HttpResponse& w) {
            w.setBody(m_bodies.at(request.path), "image/png");
        });
    }
    // Set before anything asks for it.
    std::string serve(const std::string& name, std::string body)
    {
        std::string path = "/bodies/" + name;
        m_bodies[path] = std::move(body);
        return url(path);
    }

private:
    std::map<std::string, std::string> m_bodies;
};

struct ImageOutcome {
    int successes = 0;
    int failures = 0;
    Foundation::ErrorPtr error;
};

// Asks for the address on a fresh view with a placeholder and waits for the answer.
ImageOutcome loadIntoView(const std::string& address, const std::shared_ptr<UIKit::ImageView>& view,
                          const std::shared_ptr<UIKit::Image>& placeholder)
{
    ImageOutcome outcome;
    RemoteImage::setImageWithURL(
        view, address, placeholder, [&](const std::shared_ptr<UIKit::Image>&) { ++outcome.successes; },
        [&](const Foundation::ErrorPtr& error) {
            ++outcome.failures;
            outcome.error = error;
        });
    EXPECT_TRUE(runMainUntil([&] { return outcome.successes + outcome.failures > 0; }, 30s)) << address;
    return outcome;
}

// The address is on the failed list: asked again, it fails at once, with no request.
void expectOnTheFailedList(ImageServer& images, const std::string& address)
{
    size_t requests = images.server().requestCount();
    auto requester = std::make_shared<RecordingRequester>();
    WebImageManager::sharedManager()->downloadWithURL(address, requester);
    EXPECT_EQ(requester->errors.size(), 1u) << address;
    EXPECT_EQ(images.server().requestCount(), requests) << address;
}

} // namespace

TEST(WebImageHostileTest, ABodyOverTheLimitIsCutOffAndFailsAsUndecodable)
{
    HostileServer images;
    auto placeholder = imageOf(2, 2);
    for (const char* path : {"/endless/poster.png", "/announced/poster.png"}) {
        SCOPED_TRACE(path);
        Testing::MemoryPeak peak;
        if (!peak.available())
            GTEST_SKIP() << "the kernel does not reset the memory high-water mark";
        auto view = std::make_shared<UIKit::ImageView>();
        ImageOutcome outcome = loadIntoView(images.url(path), view, placeholder);
        EXPECT_EQ(outcome.successes, 0);
        EXPECT_EQ(outcome.failures, 1);
        EXPECT_FALSE(outcome.error);
        EXPECT_EQ(view->image(), placeholder);
        // Up to the limit in the downloader, as much again in the connection's copy for the URL
        // cache, the engine's buffers: tens of megabytes, where the whole body took gigabytes.
        EXPECT_LT(peak.growthMb(), 64 + Testing::MemoryPeak::allocatorAllowanceMb());
        expectOnTheFailedList(images, images.url(path));
    }
}

TEST(WebImageHostileTest, PictureBombsFailAsUndecodableWithoutTheirPixelsCostingMemory)
{
    HostileServer images;
    auto placeholder = imageOf(2, 2);
    const std::pair<const char*, std::string> bombs[] = {
        {"8192.png", HostileImages::png(8192, 8192)},
        {"32767x2048.png", HostileImages::png(32767, 2048)},
        {"8192.jpg", HostileImages::jpeg(8192, 8192)},
        {"cut-8192.png", HostileImages::png(8192, 8192, 4096)},
        {"cut-8192.jpg", HostileImages::jpeg(8192, 8192, 4096)},
    };
    std::vector<std::pair<std::string, std::string>> addresses;
    for (const auto& [name, body] : bombs)
        addresses.emplace_back(name, images.serve(name, body));
    for (const auto& [name, address] : addresses) {
        SCOPED_TRACE(name);
        Testing::MemoryPeak peak;
        if (!peak.available())
            GTEST_SKIP() << "the kernel does not reset the memory high-water mark";
        auto view = std::make_shared<UIKit::ImageView>();
        ImageOutcome outcome = loadIntoView(address, view, placeholder);
        EXPECT_EQ(outcome.failures, 1);
        EXPECT_FALSE(outcome.error);
        EXPECT_EQ(view->image(), placeholder);
        EXPECT_LT(peak.growthMb(), 32 + Testing::MemoryPeak::allocatorAllowanceMb());
        expectOnTheFailedList(images, address);
    }
}

// A page of tiles whose every poster is a bomb: all of them download and go to the decoders at
// once, and the page still costs tens of megabytes.
TEST(WebImageHostileTest, AGridPageFullOfBombsStaysWithinTensOfMegabytes)
{
    HostileServer images;
    const std::string png = HostileImages::png(8192, 8192);
    const std::string jpeg = HostileImages::jpeg(8192, 8192);
    std::vector<std::string> addresses;
    for (int i = 0; i < 30; ++i)
        addresses.push_back(images.serve(std::to_string(i) + (i % 2 ? ".jpg" : ".png"), i % 2 ? jpeg : png));
    auto placeholder = imageOf(2, 2);

    Testing::MemoryPeak peak;
    if (!peak.available())
        GTEST_SKIP() << "the kernel does not reset the memory high-water mark";
    std::vector<std::shared_ptr<UIKit::ImageView>> tiles;
    int failures = 0;
    for (const std::string& address : addresses) {
        tiles.push_back(std::make_shared<UIKit::ImageView>());
        RemoteImage::setImageWithURL(
            tiles.back(), address, placeholder, [](const std::shared_ptr<UIKit::Image>&) {},
            [&](const Foundation::ErrorPtr&) { ++failures; });
    }
    ASSERT_TRUE(runMainUntil([&] { return failures == int(addresses.size()); }, 60s));
    for (const auto& tile : tiles)
        EXPECT_EQ(tile->image(), placeholder);
    EXPECT_LT(peak.growthMb(), 64 + Testing::MemoryPeak::allocatorAllowanceMb());
}
