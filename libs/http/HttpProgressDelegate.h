// What a running HttpRequest tells the objects that follow its progress: its upload and
// download progress receivers (a progress bar that takes a fraction, or an object that
// counts bytes) and its queue, which adds the bytes and sizes of all its requests. Every
// method is optional and every call arrives on the main thread. Byte amounts are signed:
// a negative amount withdraws bytes reported before (an upload that starts again, a resumed
// download whose server sends the whole body).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class HttpRequest;

class HttpProgressDelegate {
public:
    virtual ~HttpProgressDelegate() = default;

    // The fraction done, normally 0.0 to 1.0 (not finite when nothing announced a size).
    virtual void setProgress(float progress) {}
    virtual void requestDidReceiveBytes(const std::shared_ptr<HttpRequest>& request, int64_t bytes) {}
    virtual void requestDidSendBytes(const std::shared_ptr<HttpRequest>& request, int64_t bytes) {}
    virtual void requestIncrementDownloadSizeBy(const std::shared_ptr<HttpRequest>& request,
                                                int64_t newLength)
    {
    }
    virtual void requestIncrementUploadSizeBy(const std::shared_ptr<HttpRequest>& request, int64_t newLength)
    {
    }
};

// The messages of the protocol, for deliveries that name one (HttpRequest::performSelector).
enum class HttpProgressSelector {
    SetProgress,
    RequestDidReceiveBytes,
    RequestDidSendBytes,
    RequestIncrementDownloadSizeBy,
    RequestIncrementUploadSizeBy,
};

// Where a delivery finds its receiver: read on the main thread when the message is
// delivered, so a receiver cleared in between (a progress field set to nothing) gets nothing.
using HttpProgressReceiver = std::function<std::shared_ptr<HttpProgressDelegate>()>;
