// The URL-loading system's own loader for "http" and "https" requests, the protocol every
// URL connection falls back to when no registered protocol takes a request. It loads one
// request over the HTTP engine (CFNetwork::HTTPReadStream) on the loading connection's run
// loop and does what the engine leaves to it:
//   - answers from the cached response it was given when the cache policy says so
//     (ReturnCacheDataElseLoad / DontLoad, or a fresh answer under the protocol policy:
//     "max-age" or "Expires" not yet reached, no "no-cache");
//   - sends "Accept-Encoding: gzip, deflate", a default "User-Agent", the cookies of the
//     shared cookie storage (when the request handles cookies) and stores the cookies that
//     answers set, redirect answers included; undoes gzip and deflate bodies;
//   - reports a redirect (301, 302, 303, 307, 308 with a Location) with the request to
//     follow (301/302 turn POST into GET, 303 anything but HEAD) and then goes on with the
//     3xx answer, which the connection delivers when it does not follow;
//   - turns a 401/407 with an NTLM, Digest or Basic challenge into an authentication
//     challenge (proposing the URL's user and password, or the credential storage's
//     default) and repeats the request with the credential it is given; NTLM's negotiate,
//     challenge and authenticate messages go over one kept-alive connection, the server's
//     challenge answered without asking again (a user "DOMAIN\user" names the domain);
//   - fails with -1001 when nothing moved (no byte up or down) for the request's time-out.
// Upload progress goes to the connection through Host, which also says where to run.
#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Stream.h"
#include "platform/foundation/Timer.h"
#include "platform/network/HTTPAuthentication.h"
#include "platform/network/HTTPContentDecoder.h"
#include "platform/network/HTTPMessage.h"
#include "platform/network/HTTPReadStream.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/URLAuthenticationChallengeSender.h"
#include "platform/network/URLProtocol.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Foundation {

class HTTPURLProtocol : public Named<HTTPURLProtocol, "NSHTTPURLProtocol", URLProtocol>,
                        public URLAuthenticationChallengeSender,
                        public StreamDelegate {
public:
    // What the connection that runs the loader offers it besides the client calls. A client
    // that is no Host gets the loader run on the current run loop in the default mode.
    class Host {
    public:
        virtual ~Host() = default;
        virtual std::shared_ptr<RunLoop> loadingRunLoop() const = 0;
        virtual std::vector<std::string> loadingModes() const = 0;
        virtual void didSendBodyData(int64_t bytesWritten, int64_t totalBytesWritten,
                                     int64_t totalBytesExpected) = 0;
    };

    static URLProtocolClassPtr protocolClass();
    static bool canInitWithRequest(const URLRequestPtr& request);
    // Whether a stored answer may be used without asking the server (see the top).
    static bool isFresh(const CachedURLResponse& cachedResponse);

    HTTPURLProtocol(URLRequestPtr request, CachedURLResponsePtr cachedResponse,
                    std::shared_ptr<URLProtocolClient> client);
    ~HTTPURLProtocol() override;

    void startLoading() override;
    void stopLoading() override;

    // Further modes of the loading run loop (the connection was scheduled after it started).
    void scheduleInRunLoop(RunLoop& loop, std::string_view mode);
    void removeFromRunLoop(RunLoop& loop, std::string_view mode);

    void useCredential(const URLCredential& credential,
                       const std::shared_ptr<URLAuthenticationChallenge>& challenge) override;
    void continueWithoutCredentialForAuthenticationChallenge(
        const std::shared_ptr<URLAuthenticationChallenge>& challenge) override;
    void cancelAuthenticationChallenge(const std::shared_ptr<URLAuthenticationChallenge>& challenge) override;

    void stream(Stream& stream, StreamEvent event) override;

private:
    // Handshaking: the server's challenge of a handshake in progress (NTLM) arrived; its body
    // is read to the end and then answered.
    enum class Phase { Idle, AwaitingHeader, AwaitingAuthentication, Handshaking, Delivering, Done };

    void onLoadingThread(std::function<void()> work);
    std::shared_ptr<CFNetwork::HTTPMessage> buildMessage(ErrorPtr& error);
    void openStream(std::shared_ptr<CFNetwork::HTTPMessage> message);
    void configureProxy(CFNetwork::HTTPReadStream& stream, const URL& url);
    void closeStream();
    bool ensureHeader();
    void handleHeader(const CFNetwork::HTTPMessage& header);
    bool raiseChallenge(const CFNetwork::HTTPMessage& header);
    bool handshakeGoesOn(int status) const;
    void sendWithCredential();
    URLRequestPtr redirectRequest(int status, const std::string& location) const;
    void deliverResponse();
    void readAvailable();
    void takeBytes(const uint8_t* bytes, size_t length);
    void endOfBody();
    void fail(const ErrorPtr& error);
    void finishDelivery();
    void cleanUp();
    void touch();
    void armTimeout();
    void poll();
    void reportUploadProgress();
    void addTimer(const std::shared_ptr<Timer>& timer);

    std::weak_ptr<Host> m_host;
    std::shared_ptr<RunLoop> m_loop;
    mutable std::mutex m_scheduleMutex;
    std::vector<std::string> m_modes;

    Phase m_phase = Phase::Idle;
    std::shared_ptr<CFNetwork::HTTPMessage> m_message;
    std::shared_ptr<CFNetwork::HTTPReadStream> m_stream;
    bool m_headerHandled = false;
    HTTPURLResponsePtr m_response;
    std::unique_ptr<CFNetwork::HTTPContentDecoder> m_decoder;
    Data m_held;
    bool m_bodyEnded = false;

    std::shared_ptr<CFNetwork::HTTPAuthentication> m_authentication;
    std::optional<CFNetwork::HTTPAuthenticationCredentials> m_credentials;
    std::optional<URLProtectionSpace> m_space;
    std::optional<URLCredential> m_lastCredential;
    std::shared_ptr<URLAuthenticationChallenge> m_challenge;
    int m_failureCount = 0;
    // The server's challenge was answered once for the credential in use: another one means
    // the credential was refused.
    bool m_handshakeAnswered = false;
    std::optional<std::string> m_proxyHost;
    int m_proxyPort = 0;

    double m_lastActivity = 0;
    std::shared_ptr<Timer> m_timeoutTimer;
    std::shared_ptr<Timer> m_pollTimer;
    uint64_t m_reportedBytesWritten = 0;
    int64_t m_expectedBytesToWrite = -1;
};

} // namespace Foundation
