// Shared fixtures of the image cache tests: PNG bytes drawn on the spot, a loopback server
// that answers images (and can hold an answer back until the test lets it go), a requester
// that records what the manager tells it, and driving the main loop.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/uikit/Image.h"
#include "testing/HttpServer.h"
#include "toolkit/images/WebImageManager.h"
#include "toolkit/images/WebImageManagerDelegate.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace WebImageTesting {

// A width x height bitmap of one opaque colour.
inline CoreGraphics::Image bitmapOf(int width, int height, uint32_t rgb = 0x3366cc)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xff000000u | rgb);
    return *CoreGraphics::Image::fromPixels(width, height, std::move(pixels), false);
}

// The same as PNG bytes.
inline std::string pngBytes(int width, int height, uint32_t rgb = 0x3366cc)
{
    auto data = bitmapOf(width, height, rgb).pngData();
    return std::string(reinterpret_cast<const char*>(data->bytes()), data->length());
}

inline Foundation::Data dataOf(const std::string& bytes)
{
    Foundation::Data data;
    data.append(bytes);
    return data;
}

inline std::shared_ptr<UIKit::Image> imageOf(int width, int height, uint32_t rgb = 0x3366cc)
{
    return UIKit::Image::imageWithCGImage(bitmapOf(width, height, rgb));
}

// Holds answers back until opened (or destroyed, so a server can always stop).
class Gate {
public:
    ~Gate() { open(); }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

inline bool runMainUntil(const std::function<bool()>& done,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    return Foundation::RunLoop::main().runUntil(done, timeout);
}

// Lets the main loop run for a while, for checking that nothing more comes.
inline void settleMain(std::chrono::milliseconds period = std::chrono::milliseconds(200))
{
    Foundation::RunLoop::main().runUntil([] { return false; }, period);
}

// What a requester was told, in order.
class RecordingRequester : public Foundation::Object, public WebImageManagerDelegate {
public:
    void webImageManagerDidFinishWithImage(WebImageManager&,
                                           const std::shared_ptr<UIKit::Image>& image) override
    {
        images.push_back(image);
    }
    void webImageManagerDidFinishWithImageForURL(WebImageManager&, const std::shared_ptr<UIKit::Image>&,
                                                 const Foundation::URL& url) override
    {
        finishedURLs.push_back(url.absoluteString());
    }
    void webImageManagerDidFailWithError(WebImageManager&, const Foundation::ErrorPtr& error) override
    {
        errors.push_back(error);
    }
    void webImageManagerDidFailWithErrorForURL(WebImageManager&, const Foundation::ErrorPtr&,
                                               const Foundation::URL& url) override
    {
        failedURLs.push_back(url.absoluteString());
    }
    size_t answers() const { return images.size() + errors.size(); }

    std::vector<std::shared_ptr<UIKit::Image>> images;
    std::vector<std::string> finishedURLs;
    std::vector<Foundation::ErrorPtr> errors;
    std::vector<std::string> failedURLs;
};

// A loopback server of images: "/img/<name>" answers a 4 x 4 PNG (a 2 x 2 one for names with
// "@2x"), "/gated/<name>" the same once the gate opens, and whatever a test adds.
class ImageServer {
public:
    ImageServer()
    {
        m_server.onPrefix("GET", "/img/", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody(pngBytes(4, 4), "image/png");
        });
        m_server.onPrefix("GET", "/gated/", [this](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            gate.wait();
            w.setBody(pngBytes(4, 4), "image/png");
        });
        m_server.start();
    }
    // Held answers go before the server stops (it joins the threads serving them).
    ~ImageServer() { gate.open(); }

    Testing::HttpServer& server() { return m_server; }
    std::string url(const std::string& path) const { return m_server.url(path); }
    std::optional<Foundation::URL> address(const std::string& path) const
    {
        return Foundation::URL::fromString(m_server.url(path));
    }
    size_t requestsFor(const std::string& path) const
    {
        size_t count = 0;
        for (const auto& request : m_server.requests())
            count += request.target == path;
        return count;
    }

    Gate gate;

private:
    Testing::HttpServer m_server;
};

} // namespace WebImageTesting
