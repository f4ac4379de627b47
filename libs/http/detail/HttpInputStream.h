// The stream every request body goes out through: an HttpRequest wraps its body (the body
// file, the compressed body file, or the body in memory) in one of these when it starts and
// hands it to the HTTP read stream, which reads the body from it as the request goes out.
// Each read first asks the request library how much the bandwidth limit allows, and every
// byte read is counted towards the bandwidth used in the current second. Everything else
// (open, close, status, properties, run-loop scheduling, delegate) is the wrapped stream's.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/InputStream.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class HttpRequest;

class HttpInputStream
    : public Foundation::Named<HttpInputStream, "HttpInputStream", Foundation::InputStream> {
public:
    static std::shared_ptr<HttpInputStream>
    inputStreamWithFileAtPath(const std::string& path, const std::shared_ptr<HttpRequest>& request);
    static std::shared_ptr<HttpInputStream> inputStreamWithData(const Foundation::Data& data,
                                                                const std::shared_ptr<HttpRequest>& request);

    HttpInputStream(std::shared_ptr<Foundation::InputStream> stream, std::weak_ptr<HttpRequest> request);

    // Up to maxLength bytes, fewer while bandwidth is throttled (1 when nothing is allowed);
    // the wrapped stream's answer (a count, 0 at the end, negative on an error).
    int64_t read(uint8_t* buffer, size_t maxLength) override;
    bool hasBytesAvailable() const override;

    void open() override;
    void close() override;
    std::shared_ptr<Foundation::StreamDelegate> delegate() const override;
    void setDelegate(std::weak_ptr<Foundation::StreamDelegate> delegate) override;
    Foundation::Value propertyForKey(std::string_view key) const override;
    bool setPropertyForKey(const Foundation::Value& value, std::string_view key) override;
    void scheduleInRunLoop(Foundation::RunLoop& loop, std::string_view mode) override;
    void removeFromRunLoop(Foundation::RunLoop& loop, std::string_view mode) override;
    Foundation::StreamStatus streamStatus() const override;
    Foundation::ErrorPtr streamError() const override;

    const std::shared_ptr<Foundation::InputStream>& stream() const { return m_stream; }
    std::shared_ptr<HttpRequest> request() const { return m_request.lock(); }
    void setRequest(std::weak_ptr<HttpRequest> request) { m_request = std::move(request); }

private:
    // Keeps the allowance computation and throttling of all upload streams in order.
    static std::mutex s_readLock;

    std::shared_ptr<Foundation::InputStream> m_stream;
    std::weak_ptr<HttpRequest> m_request;
};
