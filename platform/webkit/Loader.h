// One load for the page host: a frame's document or a resource its page asks for. Requests
// go through the URL connection (so headers, cookies, the shared URL cache and registered URL
// protocols apply) unless the page host answers them itself: "data:" URLs are decoded here,
// "about:" URLs are empty documents and "file:" URLs are read from disk (whether a page may
// read a file is its frame's decision, not the loader's). The outcome arrives on a later turn
// of the main run loop, exactly once, unless the load is cancelled first; then nothing comes.
// A redirect the server answers may be put to a policy first: refused, the load ends with the
// platform's "frame load interrupted" (102), as a web view's refused redirect does.
//
// Every load is bounded (Limits, the page host's document size and load time by default): a
// body larger than the size limit is refused as soon as its length is announced or reached
// (nothing more is read) and the load fails with -1103 naming the limit; a load that has not
// finished within the time limit, however slowly the server keeps it alive, fails with the
// platform's time-out error (-1001). Network loads take both bounds from the URL loading's
// own limits (URLRequest's body and total time limits); local answers are checked here.
//
//     auto loader = WebKit::Loader::start(request, [](WebKit::LoadedResource r) { ... });
//
// Main thread only.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/network/URLRequest.h"
#include "platform/network/URLResponse.h"
#include "platform/webkit/Page.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Foundation {
class URLConnection;
} // namespace Foundation

namespace WebKit {

// The platform's error domain of the web view's own failures and its codes.
inline constexpr const char* WebKitErrorDomain = "WebKitErrorDomain";
enum WebKitErrorCode : int {
    WebKitErrorCannotShowMIMEType = 100,
    WebKitErrorCannotShowURL = 101,
    WebKitErrorFrameLoadInterruptedByPolicyChange = 102,
    // The main frame's load was a movie, which the movie player plays instead of the frame
    // showing it: the frame keeps the page it had.
    WebKitErrorPlugInWillHandleLoad = 204,
};
// An error of that domain with the platform's description, naming the URL it failed at.
Foundation::ErrorPtr webKitError(int code, const std::string& failingURL);

struct LoadedResource {
    Foundation::ErrorPtr error; // the load failed: nothing else is set
    std::string url;            // where the body came from (after redirects)
    std::string mimeType;       // lower case; "" when the answer named none
    std::string textEncodingName;
    int statusCode = 0;                  // HTTP answers only
    Foundation::Dictionary headerFields; // HTTP answers only, as the server spelled them
    std::string body;                    // the bytes as received
    // The response policy stopped the load at the answer's head: no body was read.
    bool stoppedAtResponse = false;

    // The body as UTF-8 text: converted from its charset, invalid sequences replaced.
    std::string text() const;
};

// The bounds of one load: the body's size and the time from start to finish.
struct LoadLimits {
    size_t bodyBytes = MaxDocumentBytes;
    std::chrono::milliseconds time = LoadTimeLimit;
};

// The error of a body past the size limit, naming it.
Foundation::ErrorPtr tooLargeError(size_t limitBytes, const std::string& failingURL);

class Loader : public Foundation::Object {
public:
    using Completion = std::function<void(LoadedResource)>;
    // May the load follow the server to this request?
    using RedirectPolicy = std::function<bool(const Foundation::URLRequestPtr& request)>;
    // Is the answer, whose head (address, type, status) it is given, to be read? When it says
    // no, the load ends there and completes with that head (stoppedAtResponse), whatever the
    // announced length: such an answer (a movie) is not the page host's to read.
    using ResponsePolicy = std::function<bool(const LoadedResource& head)>;
    using Limits = LoadLimits;

    // Whether the page host can load the request at all (a scheme it answers itself, or one
    // some URL protocol takes).
    static bool canLoad(const Foundation::URLRequestPtr& request);
    static std::shared_ptr<Loader> start(const Foundation::URLRequestPtr& request, Completion completion,
                                         RedirectPolicy redirectPolicy = {}, Limits limits = {},
                                         ResponsePolicy responsePolicy = {});
    // The same load made while the caller waits (a page's synchronous request): the main loop runs
    // in a mode of its own meanwhile, for this load alone (nothing else of the application or of
    // any page runs), for `wait` at most; a load not over by then is cancelled and fails with the
    // platform's time-out error.
    static LoadedResource loadNow(const Foundation::URLRequestPtr& request, RedirectPolicy redirectPolicy,
                                  Limits limits, std::chrono::nanoseconds wait);
    // The run loop mode loadNow runs the main loop in.
    static constexpr const char* WaitingRunLoopMode = "KelmoraPageWaitingRunLoopMode";

    ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    void cancel();
    // Told the size of each piece of the body as it comes from the network (a bound on what a
    // page loads counts it then, not once the whole body is in); it may cancel the load.
    void setReceived(std::function<void(size_t bytes)> received) { m_received = std::move(received); }

private:
    class Delegate;
    struct Key {
        explicit Key() = default;
    };

public:
    Loader(Key, Completion completion);

private:
    // Answers what the page host answers itself (data:, about:, file:); nothing for a network load.
    static std::optional<LoadedResource> localAnswer(const Foundation::URLRequestPtr& request, Limits limits);
    void startConnection(const Foundation::URLRequestPtr& request);
    void answerLocally(LoadedResource resource);
    void finish(LoadedResource resource);

    Completion m_completion;
    RedirectPolicy m_redirectPolicy;
    ResponsePolicy m_responsePolicy;
    std::function<void(size_t bytes)> m_received;
    Limits m_limits;
    std::string m_url;
    std::string m_mode; // the run loop mode of the connection (loadNow's); empty: the common modes
    std::shared_ptr<Foundation::URLConnection> m_connection;
};

} // namespace WebKit
