// A read stream for one HTTP exchange, the way the platform's networking offers it: made
// for a request message (with its body in the message, or pulled from an input stream the
// caller supplies), configured through properties (TLS settings, proxies, persistent
// connections), scheduled on a run loop in one or more modes, and opened. It then tells its
// delegate when response bytes are available, when the exchange ended and when it failed
// (the bytes that arrived before a failure are readable first); the reader takes the raw
// body bytes with read() and the response header with responseHeader().
//
// It hands up the body exactly as the server sent it (no content decoding; chunked
// transfer framing is removed), follows no redirects (a 3xx is a response like any other),
// does no authentication of its own, and speaks only http and https.
//
// Persistent connections: with "kCFStreamPropertyHTTPAttemptPersistentConnection" set, a
// finished stream leaves its connection open, and a later stream of the same thread whose
// other (private) properties are equal reuses it; the request library keys its connections
// that way. Without it, every stream opens a fresh connection and closes it at the end.
//
// Taken off every run loop, a stream stops moving until it is scheduled again (the
// request library throttles bandwidth that way). Closing it from any thread ends the
// exchange at once.
#pragma once

#include "platform/foundation/InputStream.h"
#include "platform/network/HTTPMessage.h"

#include <cstdint>
#include <memory>

namespace CFNetwork {

// The response header, as an HTTPMessage object (available once the header has arrived).
inline constexpr const char* StreamPropertyHTTPResponseHeader = "kCFStreamPropertyHTTPResponseHeader";
inline constexpr const char* StreamPropertyHTTPFinalURL = "kCFStreamPropertyHTTPFinalURL";
inline constexpr const char* StreamPropertyHTTPAttemptPersistentConnection =
    "kCFStreamPropertyHTTPAttemptPersistentConnection";
inline constexpr const char* StreamPropertyHTTPRequestBytesWrittenCount =
    "kCFStreamPropertyHTTPRequestBytesWrittenCount";
inline constexpr const char* StreamPropertySSLSettings = "kCFStreamPropertySSLSettings";
inline constexpr const char* StreamSSLValidatesCertificateChain = "kCFStreamSSLValidatesCertificateChain";
inline constexpr const char* StreamSSLAllowsExpiredCertificates = "kCFStreamSSLAllowsExpiredCertificates";
inline constexpr const char* StreamSSLAllowsExpiredRoots = "kCFStreamSSLAllowsExpiredRoots";
inline constexpr const char* StreamSSLAllowsAnyRoot = "kCFStreamSSLAllowsAnyRoot";
// A text, or null for "no peer name check".
inline constexpr const char* StreamSSLPeerName = "kCFStreamSSLPeerName";
// An array: a ClientIdentity object followed by extra Certificate objects.
inline constexpr const char* StreamSSLCertificates = "kCFStreamSSLCertificates";
inline constexpr const char* StreamPropertyHTTPProxy = "kCFStreamPropertyHTTPProxy";
inline constexpr const char* StreamPropertyHTTPProxyHost = "HTTPProxy";
inline constexpr const char* StreamPropertyHTTPProxyPort = "HTTPPort";
inline constexpr const char* StreamPropertyHTTPSProxyHost = "HTTPSProxy";
inline constexpr const char* StreamPropertyHTTPSProxyPort = "HTTPSPort";
inline constexpr const char* StreamPropertySOCKSProxy = "kCFStreamPropertySOCKSProxy";
inline constexpr const char* StreamPropertySOCKSProxyHost = "SOCKSProxy";
inline constexpr const char* StreamPropertySOCKSProxyPort = "SOCKSPort";

class HTTPReadStream : public Foundation::Named<HTTPReadStream, "CFReadStream", Foundation::InputStream> {
public:
    static std::shared_ptr<HTTPReadStream> createForHTTPRequest(std::shared_ptr<HTTPMessage> request);
    // The body is read from `body` as the request goes out (the stream opens it).
    static std::shared_ptr<HTTPReadStream>
    createForStreamedHTTPRequest(std::shared_ptr<HTTPMessage> request,
                                 std::shared_ptr<Foundation::InputStream> body);
    ~HTTPReadStream() override;

    // Only the events in the mask (the platform's event flags) reach the delegate.
    void setClientEvents(unsigned mask);
    std::shared_ptr<HTTPMessage> responseHeader() const;
    // Bytes of the request body handed to the connection so far.
    uint64_t requestBytesWritten() const;
    // How many TCP connections this stream opened itself (0 when it reused one).
    long connectionsOpened() const;

    int64_t read(uint8_t* buffer, size_t maxLength) override;
    bool hasBytesAvailable() const override;
    Foundation::Value propertyForKey(std::string_view key) const override;
    // Settings take effect when the stream opens.
    bool setPropertyForKey(const Foundation::Value& value, std::string_view key) override;
    void scheduleInRunLoop(Foundation::RunLoop& loop, std::string_view mode) override;
    void removeFromRunLoop(Foundation::RunLoop& loop, std::string_view mode) override;

    struct Engine;
    HTTPReadStream(std::shared_ptr<HTTPMessage> request, std::shared_ptr<Foundation::InputStream> body);

protected:
    Foundation::ErrorPtr openResource() override;
    void closeResource() override;
    void didOpen() override {}
    bool eventStillApplies(Foundation::StreamEvent event) const override;

private:
    friend struct Engine;
    std::shared_ptr<Engine> m_engine;
};

} // namespace CFNetwork
